/*
 * Checks the string bridge to the library. AllocString turns wide text into a length-counted
 * UTF-16 string, TextFromLibrary turns it back, and SetStringVariant fills a property value in the
 * same way. Characters above U+FFFF become surrogate pairs, while lone or reversed surrogates and
 * escaped bytes pass through as single units.
 */
#include "platform/com/variant.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Gives the string's units by dividing its stored byte length by the element size, so the length
// comes from the stored count and not from a terminator.
std::wstring Units(BSTR text) {
    return std::wstring(text, Com::StringByteLength(text) / sizeof(wchar_t));
}

// Builds text from raw unit values with no conversion, which is how lone surrogates get into a
// test string.
std::wstring Of(std::initializer_list<char32_t> units) {
    std::wstring text;
    for (char32_t unit : units)
        text.push_back(static_cast<wchar_t>(unit));
    return text;
}

TEST(Variant, TextGoesToTheLibraryAsUtf16AndComesBackWhole) {
    // Characters above U+FFFF were handed over as one element and read back half by half, so an
    // emoji name came back as two replacement characters.
    const struct {
        const char* name;
        std::wstring text;
        std::wstring utf16;
    } rows[] = {
        {"basic plane", L"\u6587\u4EF6.txt", L"\u6587\u4EF6.txt"},
        {"emoji", L"\U0001F44B.txt", Of({0xD83D, 0xDC4B, '.', 't', 'x', 't'})},
        {"CJK extension B", L"\U00020BB7\u91CE", Of({0xD842, 0xDFB7, 0x91CE})},
        {"last character", L"\U0010FFFF", Of({0xDBFF, 0xDFFF})},
        {"escaped byte", L"x\uEFFF", L"x\uEFFF"},
        {"lone high surrogate", Of({'a', 0xD83D, 'b'}), Of({'a', 0xD83D, 'b'})},
        {"lone low surrogate", Of({0xDC4B}), Of({0xDC4B})},
        {"reversed pair", Of({0xDC4B, 0xD83D}), Of({0xDC4B, 0xD83D})},
        {"empty", L"", L""},
    };
    for (const auto& row : rows) {
        BSTR text = Com::AllocString(row.text);
        ASSERT_NE(text, nullptr) << row.name;
        EXPECT_EQ(Units(text), row.utf16) << row.name;
        // A NUL must follow the last unit even though the length is stored.
        EXPECT_EQ(text[row.utf16.size()], L'\0') << row.name;
        EXPECT_EQ(Com::TextFromLibrary(text), row.text) << row.name;
        Com::FreeString(text);
    }
    // A null string reads as empty text.
    EXPECT_EQ(Com::TextFromLibrary(nullptr), L"");
}

TEST(Variant, ValuesBeyondUnicodeBecomeTheReplacementCharacter) {
    BSTR text = Com::AllocString(Of({0x110000}));
    EXPECT_EQ(Units(text), L"\uFFFD");
    Com::FreeString(text);
}

TEST(Variant, StringPropertiesCarrySurrogatePairs) {
    Com::PropVariant value;
    ASSERT_EQ(Com::SetStringVariant(value.Receive(), L"\U0001F30E"), S_OK);
    EXPECT_EQ(value.Type(), VT_BSTR);
    // One character above U+FFFF takes two units, hence twice the element size.
    EXPECT_EQ(Com::StringByteLength(value.Get().bstrVal), 2 * sizeof(wchar_t));
    EXPECT_EQ(Com::TextFromLibrary(value.Get().bstrVal), L"\U0001F30E");
}

}  // namespace
