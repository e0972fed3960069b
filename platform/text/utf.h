// UTF-8 <-> wide text (wchar_t holds one Unicode scalar value on Linux). File names on Linux are
// bytes that are usually, but not always, UTF-8; these helpers are the one place text crosses that
// edge, and they cross it without loss.
//
// A byte that is not part of valid UTF-8 becomes the reserved character U+EF00 + byte (U+EF80 to
// U+EFFF), and Utf8FromWide turns each such character back into its single byte. The engine
// library uses the same range for name bytes it cannot decode, so a name round-trips between the
// disk, our text and the library. What this costs:
//   - a real U+EF80..U+EFFF character (private use area) in wide text is written as that raw byte;
//   - the valid UTF-8 form of such a character on disk is read as three escaped bytes, so that
//     Utf8FromWide(WideFromUtf8(bytes)) == bytes holds for every byte string;
//   - escaped bytes that together form valid UTF-8 read back as the character they form.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Platform {

// The first and last character that stand for a single byte (0x80..0xFF) of undecodable text.
constexpr wchar_t kFirstEscapedByte = 0xEF80;
constexpr wchar_t kLastEscapedByte = 0xEFFF;

// Valid UTF-8 decodes; every other byte becomes U+EF00 + byte. ASCII passes through unchanged.
std::wstring WideFromUtf8(std::string_view utf8);

// U+EF80..U+EFFF become their single byte; a lone surrogate (kept as such from the engine
// library's UTF-16) is written in its three-byte form (ED A0 80 to ED BF BF), as the engine's own
// command line writes it; values above U+10FFFF become U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);

// True when `text` is valid UTF-8 (no surrogates, no overlong forms): what JSON files may hold.
bool IsUtf8(std::string_view text);

// UTF-16, as Windows data blocks (CF_HDROP) carry text: a character above U+FFFF becomes its
// surrogate pair, a value above U+10FFFF becomes U+FFFD.
std::u16string Utf16FromWide(std::wstring_view wide);
// Combines surrogate pairs; a lone surrogate is kept as it is (Utf8FromWide writes its three-byte
// form), so no unit is lost.
std::wstring WideFromUtf16(std::u16string_view utf16);

std::filesystem::path PathFromWide(std::wstring_view wide);
std::wstring WideFromPath(const std::filesystem::path& path);

}  // namespace Platform
