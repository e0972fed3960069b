/*
 * Converts between UTF-8 bytes, wide text and UTF-16 so any byte string survives a round trip.
 * DecodeOne checks one sequence at a time; WideFromUtf8 escapes each byte it cannot accept into
 * U+EF80..U+EFFF, and Utf8FromWide turns those back into single bytes while AppendUtf8 encodes the
 * rest. The UTF-16 and path helpers build on these.
 */
#include "platform/text/utf.h"

namespace Platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Lies above every scalar value, so it never collides with a decoded character.
constexpr char32_t kNotDecoded = 0xFFFFFFFF;

// Length of the sequence a lead byte starts, or 0 for a byte that cannot lead one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are excluded because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    // Leads above 0xF4 could only encode values beyond U+10FFFF.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

bool IsSurrogate(char32_t value) {
    return value >= 0xD800 && value <= 0xDFFF;
}

bool IsEscapedByte(char32_t value) {
    return value >= kFirstEscapedByte && value <= kLastEscapedByte;
}

// Decodes the valid sequence at `pos` and advances past it; kNotDecoded (and `pos` unchanged) when
// the bytes there are not valid UTF-8.
char32_t DecodeOne(std::string_view text, size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const int length = SequenceLength(lead);
    // Also rejects a sequence cut off by the end of the text, such as E2 82 at the very end.
    if (length == 0 || pos + length > text.size()) return kNotDecoded;
    // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(byte)) return kNotDecoded;
        // E2 82 AC: 0x2, then 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
        value = (value << 6) | (byte & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMinimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (value < kMinimum[length] || value > 0x10FFFF || IsSurrogate(value)) return kNotDecoded;
    pos += length;
    return value;
}

// Surrogates below 0x10000 take the three-byte form like any other value; the callers cap values
// above U+10FFFF first.
void AppendUtf8(std::string& utf8, char32_t value) {
    if (value < 0x80) {
        utf8.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        utf8.push_back(static_cast<char>(0xC0 | (value >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        utf8.push_back(static_cast<char>(0xE0 | (value >> 12)));
        utf8.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        utf8.push_back(static_cast<char>(0xF0 | (value >> 18)));
        utf8.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
    std::wstring wide;
    wide.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        size_t next = pos;
        const char32_t value = DecodeOne(utf8, next);
        // A character decoded from the escape range is not kept, because Utf8FromWide would write
        // it back as one byte.
        if (value != kNotDecoded && !IsEscapedByte(value)) {
            wide.push_back(static_cast<wchar_t>(value));
            pos = next;
            continue;
        }
        // A byte of invalid UTF-8 becomes its escape character; so does each of the three bytes of
        // a character from the escape range itself, so that they come back as they were.
        if (value == kNotDecoded) next = pos + 1;
        for (; pos < next; ++pos)
            wide.push_back(static_cast<wchar_t>(0xEF00 + static_cast<unsigned char>(utf8[pos])));
    }
    return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
    std::string utf8;
    utf8.reserve(wide.size());
    for (wchar_t unit : wide) {
        const auto value = static_cast<char32_t>(unit);
        // Subtracting 0xEF00 restores the byte: U+EFC3 becomes 0xC3.
        if (IsEscapedByte(value))
            utf8.push_back(static_cast<char>(value - 0xEF00));
        else
            AppendUtf8(utf8, value > 0x10FFFF ? kReplacement : value);
    }
    return utf8;
}

bool IsUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        // DecodeOne advances pos only on success, so the loop stops at the end or at the first
        // invalid byte.
        if (DecodeOne(text, pos) == kNotDecoded) return false;
    }
    return true;
}

std::u16string Utf16FromWide(std::wstring_view wide) {
    std::u16string utf16;
    utf16.reserve(wide.size());
    for (wchar_t unit : wide) {
        auto value = static_cast<char32_t>(unit);
        if (value > 0x10FFFF) value = kReplacement;
        // Values up to 0xFFFF, lone surrogates included, stay one unit.
        if (value < 0x10000) {
            utf16.push_back(static_cast<char16_t>(value));
            continue;
        }
        // U+1F600 leaves 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        value -= 0x10000;
        utf16.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
        utf16.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    }
    return utf16;
}

std::wstring WideFromUtf16(std::u16string_view utf16) {
    std::wstring wide;
    wide.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char32_t unit = utf16[i];
        const char32_t next = i + 1 < utf16.size() ? utf16[i + 1] : 0;
        // Only a high unit directly followed by a low one combines; any other unit is widened
        // unchanged.
        if (unit >= 0xD800 && unit < 0xDC00 && next >= 0xDC00 && next <= 0xDFFF) {
            wide.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)));
            ++i;
        } else {
            wide.push_back(static_cast<wchar_t>(unit));
        }
    }
    return wide;
}

std::filesystem::path PathFromWide(std::wstring_view wide) {
    // The path holds the UTF-8 bytes, so escaped characters become the raw name bytes again.
    return std::filesystem::path(Utf8FromWide(wide));
}

std::wstring WideFromPath(const std::filesystem::path& path) {
    return WideFromUtf8(path.native());
}

}  // namespace Platform
