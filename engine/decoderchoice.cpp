/*
 * Chooses the extraction decoder from the handler's format name and the codec names the library
 * reports. Only the two RAR handlers can be sent to libarchive, and only when a codec they need is
 * absent.
 */
#include "engine/decoderchoice.h"

#include <algorithm>
#include <initializer_list>

#include "engine/runtimestate.h"

namespace PelkArchive {

namespace {

// True when every wanted name matches some codec name, ignoring case; an empty `wanted` list is
// always true.
bool HasAll(const std::vector<std::wstring>& codecNames, std::initializer_list<const wchar_t*> wanted) {
    return std::all_of(wanted.begin(), wanted.end(), [&](const wchar_t* name) {
        return std::any_of(codecNames.begin(), codecNames.end(),
                           [&](const std::wstring& codec) { return LowerCase(codec) == LowerCase(name); });
    });
}

}  // namespace

ExtractDecoder ChooseExtractDecoder(std::wstring_view formatName,
                                    const std::vector<std::wstring>& codecNames) {
    // A library that reports no codecs gives nothing to check against, so the handler keeps the
    // work.
    if (codecNames.empty()) return ExtractDecoder::Engine;
    const std::wstring format = LowerCase(formatName);
    // Example: format "RAR" with codecs {"LZMA2", "rar5"} lowercases to "rar", finds no "rar1",
    // and picks libarchive.
    if (format == L"rar" && !HasAll(codecNames, {L"Rar1", L"Rar2", L"Rar3"}))
        return ExtractDecoder::Libarchive;
    if (format == L"rar5" && !HasAll(codecNames, {L"Rar5"})) return ExtractDecoder::Libarchive;
    return ExtractDecoder::Engine;
}

}  // namespace PelkArchive
