#include "engine/extractpaths.h"

#include <cwctype>

#include "engine/runtimestate.h"
#include "platform/text/utf.h"

namespace PelkArchive {

namespace {
bool IsSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}
}  // namespace

bool IsSafeArchivePath(std::wstring_view itemPath) {
    if (itemPath.empty() || IsSeparator(itemPath.front())) return false;
    if (itemPath.size() >= 2 && std::iswalpha(static_cast<wint_t>(itemPath[0])) && itemPath[1] == L':')
        return false;
    size_t componentStart = 0;
    for (size_t i = 0; i <= itemPath.size(); ++i) {
        if (i < itemPath.size()) {
            const wchar_t c = itemPath[i];
            if (c == L'\0' || c == L':') return false;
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

std::filesystem::path MakeUniquePath(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) return path;
    const auto folder = path.parent_path();
    const std::string stem = path.stem().native();
    const std::string extension = path.extension().native();
    for (int n = 1; n <= 99999; ++n) {
        auto candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
        if (!std::filesystem::exists(candidate)) return candidate;
    }
    return {};
}

}  // namespace PelkArchive
