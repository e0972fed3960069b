/*
 * Converts GUIDs to and from the braced 38-character text: formatting prints each field at a fixed
 * width, and parsing reads 11 hex groups at fixed positions, checks the dashes, and packs the
 * groups back into the fields.
 */
#include "platform/com/guidtext.h"

#include <cwchar>

namespace Com {

std::wstring TextFromGuid(const GUID& guid) {
    // 38 characters plus the terminating null.
    wchar_t text[39];
    std::swprintf(text, 39, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                  guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

std::optional<GUID> GuidFromText(std::wstring_view text) {
    if (text.size() != 38 || text.front() != L'{' || text.back() != L'}') return std::nullopt;
    UInt64 digits[11] = {};
    // Positions of the groups: 8, 4, 4, then two bytes, then six bytes.
    const struct {
        size_t at;
        size_t length;
    } groups[] = {{1, 8},  {10, 4}, {15, 4}, {20, 2}, {22, 2}, {25, 2},
                  {27, 2}, {29, 2}, {31, 2}, {33, 2}, {35, 2}};
    // Groups are read before the dashes are checked; any non-hex character or misplaced dash
    // rejects the text, so "{...}" of the right length but with a space anywhere fails.
    for (size_t g = 0; g < 11; ++g) {
        for (size_t i = 0; i < groups[g].length; ++i) {
            const wchar_t c = text[groups[g].at + i];
            int value = -1;
            if (c >= L'0' && c <= L'9') value = c - L'0';
            if (c >= L'a' && c <= L'f') value = c - L'a' + 10;
            if (c >= L'A' && c <= L'F') value = c - L'A' + 10;
            if (value < 0) return std::nullopt;
            digits[g] = digits[g] * 16 + static_cast<UInt64>(value);
        }
    }
    for (size_t dash : {9, 14, 19, 24})
        if (text[dash] != L'-') return std::nullopt;
    // Each group's digit count bounds its value, so the narrowing casts lose nothing: 8 digits fit
    // UInt32, 4 fit UInt16, 2 fit a byte.
    GUID guid{
        static_cast<UInt32>(digits[0]), static_cast<UInt16>(digits[1]), static_cast<UInt16>(digits[2]), {}};
    for (size_t i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<BYTE>(digits[3 + i]);
    return guid;
}

}  // namespace Com
