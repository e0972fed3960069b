#include "platform/text/utf.h"

namespace Platform {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Length of the sequence a lead byte starts, or 0 for a byte that cannot lead one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one sequence at `pos`; returns the code point or kReplacement and advances `pos`
// by the bytes consumed (at least one).
char32_t DecodeOne(std::string_view text, size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const int length = SequenceLength(lead);
    if (length == 1) return text[pos++];
    if (length == 0) {
        ++pos;
        return kReplacement;
    }
    char32_t value = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // A truncated or interrupted sequence is replaced as one unit, up to the offending byte.
        if (pos + i >= text.size() || !IsContinuation(static_cast<unsigned char>(text[pos + i]))) {
            pos += i;
            return kReplacement;
        }
        value = (value << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    pos += length;
    if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    return value;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
    std::wstring wide;
    wide.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();)
        wide.push_back(static_cast<wchar_t>(DecodeOne(utf8, pos)));
    return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
    std::string utf8;
    utf8.reserve(wide.size());
    for (wchar_t unit : wide) {
        auto value = static_cast<char32_t>(unit);
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = kReplacement;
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
    return utf8;
}

std::filesystem::path PathFromWide(std::wstring_view wide) {
    return std::filesystem::path(Utf8FromWide(wide));
}

std::wstring WideFromPath(const std::filesystem::path& path) {
    return WideFromUtf8(path.native());
}

}  // namespace Platform
