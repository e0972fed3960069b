/*
 * Checks that the handler's class ID prints as its text constant and parses back, and that only
 * the braced, hyphen-separated hex form is accepted.
 */
#include "platform/com/guidtext.h"

#include <gtest/gtest.h>

#include "platform/shell/shellregistration.h"

namespace {

TEST(GuidText, RoundTripsAndRefusesOtherForms) {
    namespace Registration = Platform::ShellRegistration;
    EXPECT_EQ(Com::TextFromGuid(Registration::kHandlerClsid), Registration::kHandlerClsidText);
    const auto parsed = Com::GuidFromText(L"{7e42c6ee-8c34-42ad-a3fa-243e9a6f5c17}");
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(*parsed == Registration::kHandlerClsid);
    // Refused: no braces, a non-hex digit, a + separator and a trailing space; the lower-case text
    // above shows that hex case does not matter.
    for (const wchar_t* bad :
         {L"7E42C6EE-8C34-42AD-A3FA-243E9A6F5C17", L"{7E42C6EE-8C34-42AD-A3FA-243E9A6F5C1G}",
          L"{7E42C6EE+8C34-42AD-A3FA-243E9A6F5C17}", L"{7E42C6EE-8C34-42AD-A3FA-243E9A6F5C17 }"})
        EXPECT_FALSE(Com::GuidFromText(bad)) << bad;
}

}  // namespace
