/*
 * Checks item paths from an archive and turns them into output paths below a destination.
 * IsSafeArchivePath screens the raw wide path before RelativeOutputPath normalises it.
 * DoubledRootFolder decides whether the archive's only root folder repeats the destination's name,
 * and WithoutRootFolder then strips that component from each output path. IsWithinRoot compares
 * components without regard to case, and MakeUniquePath probes numbered names through
 * symlink_status, so links are not followed.
 */
#include "engine/extractpaths.h"

#include "engine/runtimestate.h"
#include "platform/naming/archivenames.h"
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
    // A leading separator would make the path absolute, and a drive prefix would leave the
    // destination.
    if (itemPath.empty() || IsSeparator(itemPath.front()) || StartsWithDrive(itemPath)) return false;
    size_t componentStart = 0;
    // The loop runs one past the end so that the last component is checked even without a trailing
    // separator: for "a/..", i reaches 4 and ".." is rejected.
    for (size_t i = 0; i <= itemPath.size(); ++i) {
        if (i < itemPath.size()) {
            const wchar_t c = itemPath[i];
            if (c == L'\0') return false;
            if (!IsSeparator(c)) continue;
        }
        const auto component = itemPath.substr(componentStart, i - componentStart);
        if (component == L"..") return false;
        // At the end an empty component only means a trailing separator ("a/"), which is allowed.
        if (component.empty() && i < itemPath.size()) return false;  // two separators in a row
        componentStart = i + 1;
    }
    return true;
}

bool IsWithinRoot(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto pathPart = path.begin();
    // Walks root's components in step with path's, so "/Data/x" lies within "/data", and a path
    // shorter than the root does not.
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
    // Only the last extension moves after the number: "archive.tar.gz" with 1 gives "archive.tar
    // (1).gz", and ".bashrc" gives ".bashrc (1)".
    return name.stem().native() + " (" + std::to_string(n) + ")" + name.extension().native();
}

std::filesystem::path MakeUniquePath(const std::filesystem::path& path) {
    // Exists uses symlink_status, so a dangling link counts as taken.
    if (!Exists(path)) return path;
    const auto folder = path.parent_path();
    const std::string name = path.filename().native();
    for (int n = 1; n <= kMaxUniqueNameNumber; ++n) {
        auto candidate = folder / NumberedFileName(name, n);
        if (!Exists(candidate)) return candidate;
    }
    // All numbers up to kMaxUniqueNameNumber are taken.
    return {};
}

std::filesystem::path RelativeOutputPath(std::wstring_view itemPath) {
    // "a/./b/" normalises to "a/b/", whose empty file name the next line removes to give "a/b".
    auto relative = Platform::PathFromWide(std::wstring(itemPath)).lexically_normal();
    if (!relative.has_filename()) relative = relative.parent_path();
    if (relative == ".") relative.clear();
    return relative;
}

std::filesystem::path DoubledRootFolder(const std::filesystem::path& archive, const ItemList& items,
                                        const std::filesystem::path& destination) {
    const std::filesystem::path name = Platform::ArchiveFolderName(archive);
    auto target = destination.lexically_normal();
    // A destination given as "out/photos/" has an empty file name, so its parent carries the name
    // to compare.
    if (!target.has_filename()) target = target.parent_path();
    if (target.filename() != name) return {};
    // The folder the archive lies in is "extract here", whatever its name.
    if (std::filesystem::absolute(target) ==
        std::filesystem::absolute(archive).lexically_normal().parent_path())
        return {};
    // Set by any item under the folder, so an archive whose items all map to the destination
    // itself doubles nothing.
    bool holdsIt = false;
    for (const auto& item : items) {
        const auto relative = RelativeOutputPath(item.path);
        if (relative.empty()) continue;  // the destination itself
        // Any item that starts with a different name sits beside the folder.
        if (*relative.begin() != name) return {};
        // A root file of that name cannot be stripped as a folder.
        if (relative == name && !item.isDirectory) return {};
        holdsIt = true;
    }
    return holdsIt ? name : std::filesystem::path();
}

std::filesystem::path WithoutRootFolder(const std::filesystem::path& path,
                                        const std::filesystem::path& dropped) {
    // Only the first component is compared.
    if (dropped.empty() || path.empty() || *path.begin() != dropped) return path;
    std::filesystem::path rest;
    // Rebuilds from the second component on, so "photos/a/b" gives "a/b" and "photos" alone gives
    // an empty path.
    for (auto part = std::next(path.begin()); part != path.end(); ++part)
        rest /= *part;
    return rest;
}

}  // namespace PelkArchive
