#include "platform/text/utf.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

TEST(Utf, DecodesAndReplacesInvalidBytes) {
    const DecodeCase cases[] = {
        {"ascii", "plain.txt", L"plain.txt"},
        {"chinese", "\xE6\x96\x87\xE4\xBB\xB6", L"\u6587\u4EF6"},
        {"four bytes", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"lone high byte", "a\xE4z", L"a\uFFFDz"},
        {"truncated at end", "ok\xE6\x96", L"ok\uFFFD"},
        {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::WideFromUtf8(c.utf8), c.wide) << c.name;
}

TEST(Utf, EncodesRoundTripAndReplacesUnencodable) {
    const std::wstring text = L"\u538B\u7F29 a/b \U0001F600";
    EXPECT_EQ(Platform::WideFromUtf8(Platform::Utf8FromWide(text)), text);
    EXPECT_EQ(Platform::Utf8FromWide(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(Platform::WideFromPath(Platform::PathFromWide(text)), text);
}

}  // namespace
