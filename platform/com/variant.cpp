/*
 * Carries text and values across to the engine library. Text is re-encoded into surrogate pairs
 * inside length-prefixed malloc blocks, and decoded back the other way. Each setter first runs
 * ClearVariant, which frees any string the variant held, so reusing a variant leaks nothing.
 */
#include "platform/com/variant.h"

#include <cstdlib>
#include <cstring>

namespace Com {

namespace {

constexpr char32_t kFirstHighSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kLastLowSurrogate = 0xDFFF;

bool IsHighSurrogate(char32_t unit) {
    return unit >= kFirstHighSurrogate && unit < kFirstLowSurrogate;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= kFirstLowSurrogate && unit <= kLastLowSurrogate;
}

std::wstring Utf16FromText(std::wstring_view text) {
    std::wstring units;
    units.reserve(text.size());
    for (wchar_t c : text) {
        auto value = static_cast<char32_t>(c);
        // Values above U+10FFFF cannot be split into a pair, so they become U+FFFD.
        if (value > 0x10FFFF) value = 0xFFFD;
        if (value < 0x10000) {
            units.push_back(static_cast<wchar_t>(value));
            continue;
        }
        // For U+1F600: 0x1F600 - 0x10000 = 0xF600, giving high 0xD800 + 0x3D = 0xD83D and low
        // 0xDC00 + 0x200 = 0xDE00.
        value -= 0x10000;
        units.push_back(static_cast<wchar_t>(kFirstHighSurrogate + (value >> 10)));
        units.push_back(static_cast<wchar_t>(kFirstLowSurrogate + (value & 0x3FF)));
    }
    return units;
}

BSTR AllocUnits(std::wstring_view units) {
    const size_t bytes = units.size() * sizeof(wchar_t);
    // The layout is a 4-byte length, then the units, then a NUL that the length does not count;
    // "ab" takes 4 + 8 + 4 = 16 bytes.
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(UInt32) + bytes + sizeof(wchar_t)));
    if (!block) return nullptr;
    // The length counts the bytes of the units, 4 per wchar_t, not the characters.
    const auto length = static_cast<UInt32>(bytes);
    std::memcpy(block, &length, sizeof length);
    auto* characters = reinterpret_cast<wchar_t*>(block + sizeof(UInt32));
    if (!units.empty()) std::memcpy(characters, units.data(), bytes);
    characters[units.size()] = L'\0';
    // The pointer handed out points past the length prefix, where the library expects the
    // characters.
    return characters;
}

}  // namespace

BSTR AllocString(std::wstring_view text) {
    return AllocUnits(Utf16FromText(text));
}

std::wstring TextFromLibrary(const wchar_t* text) {
    std::wstring result;
    if (!text) return result;
    for (; *text; ++text) {
        const auto unit = static_cast<char32_t>(*text);
        // Reading one element ahead stays inside the string: while *text is not NUL, text[1] is at
        // worst the terminator.
        const auto next = static_cast<char32_t>(text[1]);
        if (IsHighSurrogate(unit) && IsLowSurrogate(next)) {
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            result.push_back(static_cast<wchar_t>(0x10000 + ((unit - kFirstHighSurrogate) << 10) +
                                                  (next - kFirstLowSurrogate)));
            ++text;
        } else {
            result.push_back(*text);
        }
    }
    return result;
}

void FreeString(BSTR text) {
    // Steps back over the length prefix to the start of the malloc'ed block.
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(UInt32));
}

UInt32 StringByteLength(BSTR text) {
    if (!text) return 0;
    UInt32 length;
    // Copied out with memcpy, so the prefix needs no aligned read.
    std::memcpy(&length, reinterpret_cast<unsigned char*>(text) - sizeof(UInt32), sizeof length);
    return length;
}

void ClearVariant(PROPVARIANT* value) {
    if (value->vt == VT_BSTR) FreeString(value->bstrVal);
    // Only a BSTR owns memory; for every other type the whole 16 bytes are simply zeroed.
    std::memset(value, 0, sizeof *value);
    value->vt = VT_EMPTY;
}

void PropVariant::Clear() {
    ClearVariant(&value_);
}

HRESULT SetStringVariant(PROPVARIANT* value, std::wstring_view text) {
    ClearVariant(value);
    BSTR copy = AllocString(text);
    // On failure the variant is left cleared, as VT_EMPTY.
    if (!copy) return E_OUTOFMEMORY;
    value->vt = VT_BSTR;
    value->bstrVal = copy;
    return S_OK;
}

void SetBoolVariant(PROPVARIANT* value, bool flag) {
    ClearVariant(value);
    value->vt = VT_BOOL;
    value->boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetUInt32Variant(PROPVARIANT* value, UInt32 number) {
    ClearVariant(value);
    value->vt = VT_UI4;
    value->ulVal = number;
}

void SetUInt64Variant(PROPVARIANT* value, UInt64 number) {
    ClearVariant(value);
    value->vt = VT_UI8;
    value->uhVal = number;
}

void SetFileTimeVariant(PROPVARIANT* value, FILETIME time) {
    ClearVariant(value);
    value->vt = VT_FILETIME;
    // Marks the time as having 100 ns precision.
    value->wReserved1 = kFileTimePrecision100ns;
    value->filetime = time;
}

}  // namespace Com
