// The open callback is where a handler asks for the archive's name and its sibling volumes by name,
// in the library's UTF-16.
#include "engine/opencallback.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;

std::wstring Utf16(std::wstring_view text) {
    BSTR units = Com::AllocString(text);
    std::wstring copy(units, Com::StringByteLength(units) / sizeof(wchar_t));
    Com::FreeString(units);
    return copy;
}

TEST(OpenCallback, NamesCrossInTheLibrarysUtf16AndKeepTheirBytes) {
    // A volume name holding a surrogate pair was opened half by half, so a set named with an emoji
    // could not find its next part.
    PelkTest::TempDir dir;
    PelkTest::WriteFile(dir / "\xF0\x9F\x91\x8B v\xE9.part1.rar", "one");
    PelkTest::WriteFile(dir / "\xF0\x9F\x91\x8B v\xE9.part2.rar", "two");
    Com::ComPtr<OpenCallback> callback(new OpenCallback(L"", dir / "\xF0\x9F\x91\x8B v\xE9.part1.rar"));

    Com::PropVariant name;
    ASSERT_EQ(callback->GetProperty(ItemProperty::kName, name.Receive()), S_OK);
    ASSERT_EQ(name.Type(), VT_BSTR);
    EXPECT_EQ(std::wstring(name.Get().bstrVal), Utf16(L"\U0001F44B v\uEFE9.part1.rar"));

    Com::ComPtr<IInStream> stream;
    ASSERT_EQ(callback->GetStream(Utf16(L"\U0001F44B v\uEFE9.part2.rar").c_str(), stream.Receive()), S_OK);
    char content[4] = {};
    UInt32 read = 0;
    ASSERT_EQ(stream->Read(content, 3, &read), S_OK);
    EXPECT_EQ(std::string(content, read), "two");
    EXPECT_EQ(callback->GetStream(L"../x.part2.rar", stream.Receive()), S_FALSE);
}

}  // namespace
