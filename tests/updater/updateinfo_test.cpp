/*
 * Runs ParseUpdateInfo over a table of server responses. Each row gives the JSON text, whether
 * parsing should succeed, and the latestVersion, downloadUrl, md5 and forceUpdate it should yield.
 * The rows fix which object the fields come from and the fallbacks between alternative keys. They
 * also fix how numbers and strings become the version and flag, and which inputs are refused.
 */
#include "updater/updateinfo.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* name;
    const char* response;
    bool parses;
    const wchar_t* latestVersion;
    const wchar_t* downloadUrl;
    const wchar_t* md5;
    bool forceUpdate;
};

class ParseUpdateInfoTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseUpdateInfoTable, ReadsTheFieldsTheServiceSends) {
    const auto& row = GetParam();
    PelkUpdater::UpdateInfo info;
    ASSERT_EQ(PelkUpdater::ParseUpdateInfo(row.response, info), row.parses) << row.response;
    // A failed parse says nothing about the fields, so they are checked only on success.
    if (!row.parses) return;
    EXPECT_EQ(info.latestVersion, row.latestVersion);
    EXPECT_EQ(info.downloadUrl, row.downloadUrl);
    EXPECT_EQ(info.md5, row.md5);
    EXPECT_EQ(info.forceUpdate, row.forceUpdate);
}

// Spliced into the rows by adjacent string-literal concatenation.
#define URL "\"downloadUrl\":\"http://h/p.bin\""

INSTANTIATE_TEST_SUITE_P(
    Updater, ParseUpdateInfoTable,
    testing::Values(
        ParseCase{"DataObject", R"({"data":{"latestVersion":"3.2",)" URL R"(,"md5":"AB"}})", true, L"3.2",
                  L"http://h/p.bin", L"AB", false},
        ParseCase{"Root", R"({"latestVersion":"3.2",)" URL "}", true, L"3.2", L"http://h/p.bin", L"", false},
        ParseCase{"DataStringReadsRoot", R"({"data":"x","latestVersion":"3.2",)" URL "}", true, L"3.2",
                  L"http://h/p.bin", L"", false},
        ParseCase{"DataNullReadsRoot", R"({"data":null,"latestVersion":"3.2",)" URL "}", true, L"3.2",
                  L"http://h/p.bin", L"", false},
        ParseCase{"DataArrayReadsRoot", R"({"data":[1],"latestVersion":"3.2",)" URL "}", true, L"3.2",
                  L"http://h/p.bin", L"", false},
        ParseCase{"VersionWhenLatestEmpty", R"({"latestVersion":"","version":"3.3",)" URL "}", true, L"3.3",
                  L"http://h/p.bin", L"", false},
        ParseCase{"IntegerVersion", R"({"latestVersion":3,)" URL "}", true, L"3", L"http://h/p.bin", L"",
                  false},
        ParseCase{"NegativeIntegerVersion", R"({"latestVersion":-3,)" URL "}", true, L"-3", L"http://h/p.bin",
                  L"", false},
        ParseCase{"FloatVersionFallsBack", R"({"latestVersion":3.2,"version":"3.4",)" URL "}", true, L"3.4",
                  L"http://h/p.bin", L"", false},
        ParseCase{"UpperMd5OnlyWhenLowerEmpty", R"({"latestVersion":"1",)" URL R"(,"md5":"","MD5":"CD"})",
                  true, L"1", L"http://h/p.bin", L"CD", false},
        ParseCase{"LowerMd5Wins", R"({"latestVersion":"1",)" URL R"(,"md5":"ab","MD5":"CD"})", true, L"1",
                  L"http://h/p.bin", L"ab", false},
        ParseCase{"ForceTrue", R"({"latestVersion":"1",)" URL R"(,"forceUpdate":true})", true, L"1",
                  L"http://h/p.bin", L"", true},
        ParseCase{"ForceStringCapitalTrueIsFalse", R"({"latestVersion":"1",)" URL R"(,"forceUpdate":"True"})",
                  true, L"1", L"http://h/p.bin", L"", false},
        ParseCase{"ForceStringUpperTrue", R"({"latestVersion":"1",)" URL R"(,"forceUpdate":"TRUE"})", true,
                  L"1", L"http://h/p.bin", L"", true},
        ParseCase{"ForceIntegerTwo", R"({"latestVersion":"1",)" URL R"(,"forceUpdate":2})", true, L"1",
                  L"http://h/p.bin", L"", true},
        ParseCase{"ForceStringOne", R"({"latestVersion":"1",)" URL R"(,"forceUpdate":"1"})", true, L"1",
                  L"http://h/p.bin", L"", true},
        ParseCase{"ForceNull", R"({"latestVersion":"1",)" URL R"(,"forceUpdate":null})", true, L"1",
                  L"http://h/p.bin", L"", false},
        ParseCase{"ChineseText", R"({"latestVersion":"3.2 正式版",)" URL "}", true, L"3.2 正式版",
                  L"http://h/p.bin", L"", false},
        ParseCase{"NotJson", "<html>busy</html>", false, L"", L"", L"", false},
        ParseCase{"CutJson", R"({"latestVersion":"3.2",)" URL, false, L"", L"", L"", false},
        ParseCase{"NoUrl", R"({"latestVersion":"3.2"})", false, L"", L"", L"", false},
        ParseCase{"NoVersion", "{" URL "}", false, L"", L"", L"", false},
        ParseCase{"ArrayRoot", R"([{"latestVersion":"3.2",)" URL "}]", false, L"", L"", L"", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
