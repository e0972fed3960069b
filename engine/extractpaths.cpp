#include "engine/extractpaths.h"

#include "engine/runtimestate.h"
#include "platform/text/utf.h"

namespace PelkArchive {

namespace {
bool IsSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

bool IsAsciiLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Only this form can name a drive; a colon elsewhere is part of the name.
bool StartsWithDrive(std::wstring_view itemPath) {
    return itemPath.size() >= 2 && IsAsciiLetter(itemPath[0]) && itemPath[1] == L':';
}

bool Exists(const std::filesystem::path& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

}  // namespace

bool IsSafeArchivePath(std::wstring_view itemPath) {
    if (itemPath.empty() || IsSeparator(itemPath.front()) || StartsWithDrive(itemPath)) return false;
    size_t componentStart = 0;
    for (size_t i = 0; i <= itemPath.size(); ++i) {
        if (i < itemPath.size()) {
            const wchar_t c = itemPath[i];
            if (c == L'\0') return false;
            if (!IsSeparator(c)) continue;
        }
        const auto component = itemPath.substr(componentStart, i - componentStart);
        if (component == L"..") return false;
        if (component.empty() && i < itemPath.size()) return false;  // two separators in a row
        componentStart = i + 1;
    }
    return true;
}

bool IsWithinRoot(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto pathPart = path.begin();
    for (const auto& rootPart : root) {
        if (pathPart == path.end()) return false;
        if (LowerCase(Platform::WideFromPath(*pathPart)) != LowerCase(Platform::WideFromPath(rootPart)))
            return false;
        ++pathPart;
    }
    return true;
}

std::string NumberedFileName(const std::string& fileName, int n) {
    const std::filesystem::path name(fileName);
    return name.stem().native() + " (" + std::to_string(n) + ")" + name.extension().native();
}

std::filesystem::path MakeUniquePath(const std::filesystem::path& path) {
    if (!Exists(path)) return path;
    const auto folder = path.parent_path();
    const std::string name = path.filename().native();
    for (int n = 1; n <= kMaxUniqueNameNumber; ++n) {
        auto candidate = folder / NumberedFileName(name, n);
        if (!Exists(candidate)) return candidate;
    }
    return {};
}

}  // namespace PelkArchive
