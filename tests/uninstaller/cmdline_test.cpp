// The uninstaller's command line: which texts select the silent mode.
#include <gtest/gtest.h>

#include "uninstaller/cmdline.h"

namespace {

// One case per command line: whether HasSwitch(L"silence") must be true, and the text
// Value(L"silence") must return; name becomes the test's suffix.
struct SwitchCase {
    const char* name;
    const wchar_t* commandLine;
    bool silent;
    const wchar_t* value;
};

class SilenceSwitch : public testing::TestWithParam<SwitchCase> {};

// Both checks run on every case, so the cases with silent false also require Value to give an
// empty string.
TEST_P(SilenceSwitch, SelectsTheSilentModeOnlyByItsExactName) {
    const Marlo::core::CCmdLine commandLine(GetParam().commandLine);
    EXPECT_EQ(commandLine.HasSwitch(L"silence"), GetParam().silent);
    EXPECT_EQ(commandLine.Value(L"silence"), GetParam().value);
}

// The cases show that matching is case-sensitive ("-SILENCE", "-Silence") and covers the whole
// name ("-silencer"). Quotes are stripped from a value while its blank is kept ("a b"), and text
// inside quotes is never read as a switch.
INSTANTIATE_TEST_SUITE_P(
    Uninstaller, SilenceSwitch,
    testing::Values(SwitchCase{"Dash", L"-silence", true, L""}, SwitchCase{"Slash", L"/silence", true, L""},
                    SwitchCase{"DashWithValue", L"-silence=1", true, L"1"},
                    SwitchCase{"SlashWithValue", L"/silence=yes", true, L"yes"},
                    SwitchCase{"QuotedValueWithBlanks", L"/silence=\"a b\" -x", true, L"a b"},
                    SwitchCase{"AmongOthers", L"-lang=zh /silence -other", true, L""},
                    SwitchCase{"UpperCase", L"-SILENCE", false, L""},
                    SwitchCase{"Capitalised", L"-Silence", false, L""},
                    SwitchCase{"Longer", L"-silencer", false, L""},
                    SwitchCase{"WithoutPrefix", L"silence", false, L""},
                    SwitchCase{"InsideQuotes", L"\"-silence\"", false, L""},
                    SwitchCase{"InsideAQuotedValue", L"-dir=\"x -silence\"", false, L""},
                    SwitchCase{"Empty", L"", false, L""}),
    [](const auto& info) { return std::string(info.param.name); });

// "plain" and "quoted text" have no dash or slash, so they are absent from the map; "-a" and "-d="
// both map to an empty value, and the prefix is not part of the key.
TEST(CommandLine, ReadsEverySwitchWithItsValue) {
    const Marlo::core::CCmdLine commandLine(L"plain -a /b=2 -c=\"x y\" \"quoted text\" -d=");
    EXPECT_EQ(commandLine.Switches(),
              (std::map<std::wstring, std::wstring>{{L"a", L""}, {L"b", L"2"}, {L"c", L"x y"}, {L"d", L""}}));
}

}  // namespace
