/*
 * Checks CompareVersions against a table of version pairs and GetCurrentVersion against the test
 * version libraries. The comparison returns the sign of installed against latest: -1 when latest
 * is newer, 0 when equal, 1 when installed is newer.
 */
#include "updater/versions.h"

#include <gtest/gtest.h>

#include "tests/updater/updaterworld.h"

namespace {

struct ComparisonCase {
    const char* name;
    const wchar_t* installed;
    const wchar_t* latest;
    int expected;
};

class CompareVersionsTable : public testing::TestWithParam<ComparisonCase> {};

TEST_P(CompareVersionsTable, ComparesComponentByComponent) {
    const auto& row = GetParam();
    EXPECT_EQ(PelkUpdater::CompareVersions(row.installed, row.latest), row.expected);
}

// Components compare as numbers, missing components count as zero, and anything that is not a
// digit only separates components, so "v2.0-beta3" reads as 2.0.3.
INSTANTIATE_TEST_SUITE_P(
    Updater, CompareVersionsTable,
    testing::Values(ComparisonCase{"Same", L"3.1.0.25", L"3.1.0.25", 0},
                    ComparisonCase{"TrailingZeroIsEqual", L"3.1.0.25", L"3.1.0.25.0", 0},
                    ComparisonCase{"NewerPatch", L"3.1.0.25", L"3.1.1", -1},
                    ComparisonCase{"InstalledNewer", L"3.2", L"3.1.9.9", 1},
                    ComparisonCase{"TenAfterNine", L"1.9", L"1.10", -1},
                    ComparisonCase{"ZerosAgainstShorter", L"0.0.0.0", L"0.0.0", 0},
                    ComparisonCase{"LettersOnlySeparate", L"v2.0-beta3", L"2.0.3", 0},
                    ComparisonCase{"NoDigitsIsAllZero", L"", L"0", 0},
                    ComparisonCase{"NoDigitsOlderThanOne", L"beta", L"0.0.1", -1},
                    // A component past 32 bits once wrapped to a negative number and looked older.
                    ComparisonCase{"HugeComponentSaturates", L"99999999999.0", L"2147483647.0", 0},
                    ComparisonCase{"HugeComponentStaysNewest", L"3.0", L"3.99999999999999999999", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdaterVersions, InstalledVersionComesFromTheLibraryInTheInstallFolder) {
    EXPECT_EQ(PelkUpdater::GetCurrentVersion(PelkTest::TestVersionLibraryFolder("3.1.0.25")), L"3.1.0.25");
    EXPECT_EQ(PelkUpdater::GetCurrentVersion(PelkTest::TestVersionLibraryFolder("none")), L"0.0.0.0");
    PelkTest::TempDir empty;
    EXPECT_EQ(PelkUpdater::GetCurrentVersion(empty.Path()), L"0.0.0.0");
}

}  // namespace
