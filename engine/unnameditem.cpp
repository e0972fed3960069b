#include "engine/unnameditem.h"

#include <algorithm>
#include <cwctype>

namespace PelkArchive {

namespace {

// What the format adds in place of its extension number `index` (none when it says nothing).
std::wstring AddedExtension(const FormatRecord& format, size_t index) {
    return index < format.addedExtensions.size() ? format.addedExtensions[index] : std::wstring();
}

// The name without its extension, plus `added`; a name without an extension keeps all of itself.
std::wstring ReplaceExtension(const std::wstring& fileName, const std::wstring& added) {
    const auto dot = fileName.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) return fileName.substr(0, dot) + added;
    return fileName + (added.empty() ? L"~" : added);
}

}  // namespace

std::wstring UnnamedItemPath(const std::wstring& archiveFileName, const FormatRecord& format) {
    const auto dot = archiveFileName.rfind(L'.');
    const std::wstring extension =
        dot == std::wstring::npos ? L"" : LowerCase(archiveFileName.substr(dot + 1));
    const auto& list = format.lowerExtensions;
    const auto listed = std::find(list.begin(), list.end(), extension);
    // An unlisted extension is replaced by what the format adds for its first one.
    const size_t index = listed == list.end() ? 0 : static_cast<size_t>(listed - list.begin());
    std::wstring name = ReplaceExtension(archiveFileName, AddedExtension(format, index));
    while (!name.empty() && std::iswspace(static_cast<wint_t>(name.back())))
        name.pop_back();
    return name;
}

}  // namespace PelkArchive
