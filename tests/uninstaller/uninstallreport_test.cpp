// The uninstall report: its body, and the request as a loopback report service receives it.
#include <gtest/gtest.h>

#include "tests/support/httptestserver.h"
#include "uninstaller/uninstallersettings.h"
#include "uninstaller/uninstallreport.h"

namespace {

struct EscapeCase {
    const char* name;
    const wchar_t* text;
    const char* escaped;
};

class ReportText : public testing::TestWithParam<EscapeCase> {};

TEST_P(ReportText, IsEscapedForTheBody) {
    EXPECT_EQ(PelkUninstaller::EscapedReportText(GetParam().text), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(Uninstaller, ReportText,
                         testing::Values(EscapeCase{"Plain", L"3.0.0.0", "3.0.0.0"},
                                         EscapeCase{"Quote", L"3.0 \"beta\"", "3.0 \\\"beta\\\""},
                                         EscapeCase{"Backslash", L"a\\b", "a\\\\b"},
                                         EscapeCase{"ControlCharacters", L"a\nb\tc\x01",
                                                    "a\\u000Ab\\u0009c\\u0001"},
                                         EscapeCase{"Chinese", L"测试版", "测试版"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The members come in a fixed order with no blanks; software_name, channel and action are
// constants, and version and device_id come from the arguments.
TEST(ReportBody, HoldsTheMembersInOrderWithoutBlanks) {
    EXPECT_EQ(PelkUninstaller::ReportBody(L"3.0.0.0", L"ABC_123"),
              R"({"software_name":"pelkcompress","version":"3.0.0.0","device_id":"ABC_123",)"
              R"("channel":"ornu","action":"uninstall"})");
}

// Points the report at the loopback test server's port. identifyDisk names a missing path, so the
// device id comes from the fallback.
class ReportRequest : public testing::Test {
protected:
    void SetUp() override {
        auto settings = PelkUninstaller::BuildSettings();
        settings.reportHost = "127.0.0.1";
        settings.reportPort = server_.port();
        settings.identifyDisk = folder_ / "no-disk";
        PelkUninstaller::ReplaceUninstallerSettings(settings);
    }
    // Restores the built settings, so later tests do not send reports to this server's port.
    void TearDown() override {
        PelkUninstaller::ReplaceUninstallerSettings(PelkUninstaller::BuildSettings());
    }

    // Declared first, so it is constructed before the server and destroyed after it.
    PelkTest::NoProxyEnvironment noProxy_;
    PelkTest::HttpTestServer server_;
    PelkTest::TempDir folder_;
};

// Checks the request as the server recorded it: method, path, content type, user agent and each
// body member.
TEST_F(ReportRequest, PostsTheBodyWithItsTypeAndUserAgent) {
    server_.Answer("/api/v1/addreport", 200, "{}");
    // No version library in the folder: the version is 1.0.0.0.
    EXPECT_TRUE(PelkUninstaller::SendUninstallReport(folder_.Path()));
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["path"], "/api/v1/addreport");
    EXPECT_EQ(requests[0]["headers"]["content-type"], "application/json;charset=UTF-8");
    EXPECT_EQ(requests[0]["headers"]["user-agent"], "PelkCompressUninstaller/1.0");
    const auto body = nlohmann::json::parse(requests[0]["body"].get<std::string>());
    EXPECT_EQ(body["software_name"], "pelkcompress");
    EXPECT_EQ(body["version"], "1.0.0.0");
    EXPECT_EQ(body["channel"], "ornu");
    EXPECT_EQ(body["action"], "uninstall");
    // device_id is only checked to be non-empty, since its value depends on the machine running
    // the test.
    EXPECT_FALSE(body["device_id"].get<std::string>().empty());
}

// Three failures each give false: a 500 answer, a 302 that points elsewhere, and a request to port
// 9.
TEST_F(ReportRequest, AnythingButSuccessIsFalse) {
    server_.Answer("/api/v1/addreport", 500, "no");
    EXPECT_FALSE(PelkUninstaller::SendUninstallReport(folder_.Path()));
    server_.Redirect("/api/v1/addreport", 302, server_.Url("/elsewhere"));
    EXPECT_FALSE(PelkUninstaller::SendUninstallReport(folder_.Path())) << "a redirect is not followed";
    // Settings() returns the current settings, so only the port changes and the rest of the
    // fixture's settings stay.
    auto settings = PelkUninstaller::Settings();
    settings.reportPort = 9;
    PelkUninstaller::ReplaceUninstallerSettings(settings);
    EXPECT_FALSE(PelkUninstaller::SendUninstallReport(folder_.Path()));
}

}  // namespace
