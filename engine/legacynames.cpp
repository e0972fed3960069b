/*
 * Collect keeps, from a listed ItemList, the non-ASCII names of byte-name formats that still hold
 * undecoded-byte characters and are not flagged UTF-8. It records their positions in indices_ and
 * their bytes, NUL-separated, in bytes_. Apply later decodes those bytes in one chosen or
 * automatically chosen encoding and writes the results back with ItemList::SetPath. Apply depends
 * on indices_ and bytes_ being in the same order with the same count, so it must follow a Collect
 * on the same list.
 */
#include "engine/legacynames.h"

#include <algorithm>
#include <sstream>

#include "engine/namedecoder.h"
#include "engine/runtimestate.h"
#include "engine/sevenzipinterfaces.h"
#include "platform/com/variant.h"
#include "platform/text/utf.h"

namespace PelkArchive {

namespace {

// A character in the platform's escaped-byte range stands for a byte the library could not decode.
bool HoldsUndecodedBytes(std::wstring_view name) {
    return std::any_of(name.begin(), name.end(), [](wchar_t c) {
        return c >= Platform::kFirstEscapedByte && c <= Platform::kLastEscapedByte;
    });
}

// Returns false when the property is absent, fails or is not a string, so only a positive flag
// keeps a name out.
bool FlaggedUtf8(IInArchive* handler, UInt32 index) {
    Com::PropVariant value;
    if (handler->GetProperty(index, ItemProperty::kCharacteristics, value.Receive()) != S_OK ||
        value.Type() != VT_BSTR)
        return false;
    // A word of its own: the tar handler says "UTF8-ERROR" for names that are not UTF-8.
    std::wistringstream words(Com::TextFromLibrary(value.Get().bstrVal));
    std::wstring word;
    // The text is split on whitespace and must hold "UTF8" exactly as a word, so "UTF8-ERROR"
    // never counts.
    while (words >> word) {
        if (word == L"UTF8") return true;
    }
    return false;
}

}  // namespace

bool StoresByteNames(std::wstring_view formatName) {
    static const std::wstring_view kByteNameFormats[] = {L"zip", L"tar", L"cpio", L"lzh", L"rar",
                                                         L"arj", L"cab", L"ar",   L"iso"};
    // Matching is on the lowercased name, so "ZIP" and "zip" both count.
    const std::wstring lower = LowerCase(formatName);
    return std::find(std::begin(kByteNameFormats), std::end(kByteNameFormats), lower) !=
           std::end(kByteNameFormats);
}

void LegacyNames::Collect(std::wstring_view formatName, IInArchive* handler, const ItemList& items) {
    indices_.clear();
    bytes_.clear();
    if (!StoresByteNames(formatName)) return;
    for (std::uint32_t position = 0; position < items.size(); ++position) {
        const std::string_view text = items.PathText(position);
        // A pure-ASCII stored text is skipped before any wide string is built, keeping the common
        // case to one byte scan.
        if (std::all_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;  // ASCII
        const std::wstring path = ItemList::WideFromItemText(text);
        // The handler is asked last and only for names that hold escaped bytes; it is given the
        // library's item index, not the list position.
        if (!HoldsUndecodedBytes(path) || FlaggedUtf8(handler, items.Record(position).index)) continue;
        indices_.push_back(position);
        bytes_ += Platform::Utf8FromWide(path);
        bytes_ += '\0';
    }
}

NameEncoding LegacyNames::Apply(NameEncoding choice, std::string_view language, ItemList& items) const {
    if (Empty()) return NameEncoding::Utf8;
    std::wstring decoded;
    const NameEncoding used =
        choice == NameEncoding::Automatic ? ChooseNameEncoding(bytes_, language, decoded) : choice;
    // A non-empty result means ChooseNameEncoding already decoded every name in one piece,
    // NUL-separated in the order of indices_.
    if (!decoded.empty()) {
        std::wstring_view rest = decoded;
        for (std::uint32_t index : indices_) {
            const size_t end = rest.find(L'\0');
            items.SetPath(index, rest.substr(0, end));
            rest.remove_prefix(end + 1);
        }
        return used;
    }
    // Read as UTF-8 the bytes come out as the library gave them: it decodes the same way.
    ByteNameDecoder decoder(used);
    std::string_view rest = bytes_;
    std::wstring path;
    for (std::uint32_t index : indices_) {
        const size_t end = rest.find('\0');
        decoder.DecodeKeepingBytes(rest.substr(0, end), path);
        items.SetPath(index, path);
        rest.remove_prefix(end + 1);
    }
    return used;
}

}  // namespace PelkArchive
