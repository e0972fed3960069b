/*
 * Matches the paths the second decoder reads against the listed items. SameItemPath ignores
 * trailing separators and treats "\" and "/" as equal, keeping case exact, so "dir\a.txt/" equals
 * "dir/a.txt". MatchListedItem looks forward only from `next`, so an item before it is never
 * matched again.
 */
#include "engine/libarchive/entrymatch.h"

namespace PelkArchive {

namespace {

std::wstring_view WithoutTrailingSlashes(std::wstring_view path) {
    while (!path.empty() && (path.back() == L'/' || path.back() == L'\\'))
        path.remove_suffix(1);
    return path;
}

bool SameSeparatedChar(wchar_t a, wchar_t b) {
    const auto unify = [](wchar_t c) { return c == L'\\' ? L'/' : c; };
    return unify(a) == unify(b);
}

}  // namespace

bool SameItemPath(std::wstring_view listed, std::wstring_view decoded) {
    listed = WithoutTrailingSlashes(listed);
    decoded = WithoutTrailingSlashes(decoded);
    // Sizes compare after trimming, and each character maps to one character, so a length
    // difference already proves the paths differ.
    if (listed.size() != decoded.size()) return false;
    for (size_t i = 0; i < listed.size(); ++i) {
        if (!SameSeparatedChar(listed[i], decoded[i])) return false;
    }
    return true;
}

std::optional<std::uint32_t> MatchListedItem(const ItemList& items, std::uint32_t next,
                                             std::wstring_view decodedPath) {
    if (next >= items.size()) return std::nullopt;
    // An unnamed entry is taken as the next listed item without any check.
    if (decodedPath.empty()) return next;
    // Each step builds a whole ArchiveItem to read its path, so a far-off or absent name costs a
    // pass over the rest of the list.
    for (std::uint32_t index = next; index < items.size(); ++index) {
        if (SameItemPath(items[index].path, decodedPath)) return index;
    }
    return std::nullopt;
}

}  // namespace PelkArchive
