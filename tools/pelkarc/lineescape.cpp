/*
 * Turns wide text into UTF-8 for a single output line. Runs of ordinary characters are converted
 * whole. The backslash, control characters and characters that Utf8FromWide would write as
 * non-UTF-8 bytes are escaped one at a time.
 */
#include "tools/pelkarc/lineescape.h"

#include "platform/text/utf.h"

namespace PelkArc {

namespace {

void AppendHexBytes(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (char c : bytes) {
        // Each byte becomes four characters; for example, byte 0x1B gives \x1B.
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
}

bool IsControl(char32_t c) {
    // Covers the C0 controls, DEL and the C1 controls.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Escaped bytes and lone surrogates: what Utf8FromWide writes as bytes that are not valid UTF-8.
bool IsWrittenAsInvalidUtf8(char32_t c) {
    return (c >= Platform::kFirstEscapedByte && c <= Platform::kLastEscapedByte) ||
           (c >= 0xD800 && c <= 0xDFFF);
}

void AppendEscape(std::string& out, wchar_t c) {
    switch (c) {
        case L'\\':
            out += "\\\\";
            break;
        case L'\n':
            out += "\\n";
            break;
        case L'\t':
            out += "\\t";
            break;
        case L'\r':
            out += "\\r";
            break;
        default:
            // Every other character is escaped byte by byte, so one character may give several
            // \xHH groups.
            AppendHexBytes(out, Platform::Utf8FromWide(std::wstring_view(&c, 1)));
    }
}

}  // namespace

std::string EscapeForLine(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    size_t plainStart = 0;  // ordinary characters are converted a run at a time
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        if (c != L'\\' && !IsControl(c) && !IsWrittenAsInvalidUtf8(c)) continue;
        // The pending plain run is written before the escape, so the output keeps the input's
        // order.
        out += Platform::Utf8FromWide(text.substr(plainStart, i - plainStart));
        AppendEscape(out, text[i]);
        plainStart = i + 1;
    }
    out += Platform::Utf8FromWide(text.substr(plainStart));
    return out;
}

}  // namespace PelkArc
