/*
 * Checks the conversions between byte strings and wide text. Valid UTF-8 decodes to its
 * characters, and each byte outside a valid sequence becomes U+EF00 plus the byte. Encoding the
 * text again restores the exact bytes.
 */
#include "platform/text/utf.h"

#include <random>

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

// In the GBK case C4 B5 is a valid two-byte sequence for U+0135, so only CE and the final B5 are
// escaped. A real U+EF80 (EE BE 80) is escaped byte by byte too, since decoding it as itself would
// encode back to the single byte 0x80.
TEST(Utf, DecodesValidTextAndEscapesEveryOtherByte) {
    // Each undecodable byte used to become U+FFFD, so "x\xff" and "x\xfe" turned into one name.
    const DecodeCase cases[] = {
        {"ascii", "plain.txt", L"plain.txt"},
        {"chinese", "\xE6\x96\x87\xE4\xBB\xB6", L"\u6587\u4EF6"},
        {"four bytes", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"latin-1 byte", "v\xE9.7z", L"v\uEFE9.7z"},
        {"lone high byte", "a\xE4z", L"a\uEFE4z"},
        {"truncated at end", "ok\xE6\x96", L"ok\uEFE6\uEF96"},
        {"interrupted by ascii", "\xE6\x41", L"\uEFE6A"},
        {"overlong slash", "\xC0\xAF", L"\uEFC0\uEFAF"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uEFED\uEFA0\uEF80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", L"\uEFF4\uEF90\uEF80\uEF80"},
        {"escape range character", "\xEE\xBE\x80", L"\uEFEE\uEFBE\uEF80"},
        {"GBK", "\xCE\xC4\xB5\xB5", L"\uEFCE\u0135\uEFB5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::WideFromUtf8(c.utf8), c.wide) << c.name;
}

TEST(Utf, EveryByteStringComesBackUnchanged) {
    // A fixed seed keeps the 2000 random samples the same on every run; half the bytes come from
    // 0x80 to 0xFF, where invalid sequences are likeliest.
    std::mt19937 random(11);
    std::vector<std::string> samples;
    for (int byte = 0; byte < 256; ++byte)
        samples.emplace_back(1, static_cast<char>(byte));
    for (int i = 0; i < 2000; ++i) {
        std::string bytes(random() % 12, '\0');
        for (auto& byte : bytes)
            byte = static_cast<char>(random() % 2 ? 0x80 + random() % 0x80 : random() % 0x100);
        samples.push_back(bytes);
    }
    for (const auto& bytes : samples) {
        ASSERT_EQ(Platform::Utf8FromWide(Platform::WideFromUtf8(bytes)), bytes);
        const std::filesystem::path path(bytes);
        // Paths take the same round trip through WideFromPath and PathFromWide.
        ASSERT_EQ(Platform::PathFromWide(Platform::WideFromPath(path)), path);
    }
}

TEST(Utf, EncodesTextEscapesAndLoneSurrogates) {
    const std::wstring text = L"\u538B\u7F29 a/b \U0001F600";
    EXPECT_EQ(Platform::WideFromUtf8(Platform::Utf8FromWide(text)), text);
    EXPECT_EQ(Platform::Utf8FromWide(L"x\uEFFF\uEF80.txt"), "x\xFF\x80.txt");
    // Only U+EF80 to U+EFFF turn back into single bytes; U+EF7F and U+F000 are encoded as ordinary
    // three-byte characters.
    EXPECT_EQ(Platform::Utf8FromWide(L"\uEF7F\uF000"), "\xEE\xBD\xBF\xEF\x80\x80") << "outside the range";
    // A lone surrogate is written in its three-byte form, and a value past U+10FFFF becomes
    // U+FFFD.
    EXPECT_EQ(Platform::Utf8FromWide(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xED\xA0\x80");
    EXPECT_EQ(Platform::Utf8FromWide(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

TEST(Utf, TellsValidUtf8) {
    for (const char* valid : {"", "abc", "\xE6\x96\x87", "\xF0\x9F\x98\x80", "\xEE\xBE\x80"})
        EXPECT_TRUE(Platform::IsUtf8(valid)) << valid;
    for (const char* invalid : {"\xFF", "a\xE6\x96", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(Platform::IsUtf8(invalid)) << invalid;
}

}  // namespace
