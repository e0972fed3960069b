/*
 * Exercises PostJson and DownloadFile against the local test server held by UpdaterWorld. Each
 * test registers answers, routes or redirects on that server, makes one or more calls, then checks
 * the return value, the response text or target file, and the requests the server recorded.
 * Redirect chains come from BuildChain, and body limits come from an overriding settings object. A
 * refused connection is made by reserving a port that nothing listens on. Together the tests pin
 * down the headers sent, redirect following up to five hops, protocol checks, creation of the file
 * only for 2xx answers, and failure on drops, stalls and oversized bodies.
 */
#include "updater/httpclient.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/updater/updaterworld.h"

namespace {

using PelkTest::UpdaterWorld;

// Request body posted in every PostJson call; the server's recorded body is compared with these
// exact bytes.
constexpr char kJson[] = R"({ "clientType":"pelkcompress_pc","channel":"ornu"})";

// world_ is declared before settings_ because members are built in declaration order, and
// settings_ reads world_.Settings() while it is constructed.
class HttpClientTest : public testing::Test {
protected:
    std::wstring Url(const std::string& path) { return world_.server().WideUrl(path); }
    std::filesystem::path Target() const { return world_.root() / "target.bin"; }

    UpdaterWorld world_;
    PelkTest::ScopedUpdaterSettings settings_{world_.Settings()};
};

TEST_F(HttpClientTest, PostSendsTheJsonWithItsHeadersAndReadsTheBody) {
    world_.server().Answer("/api/v1/checkupdates", 200, "{\"ok\":1}");
    // Starts non-empty, so the check below shows that PostJson replaces the text rather than
    // appending to it.
    std::string response = "stale";
    ASSERT_TRUE(PelkUpdater::PostJson(Url("/api/v1/checkupdates"), kJson, response));
    EXPECT_EQ(response, "{\"ok\":1}");
    const auto requests = world_.server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["body"], kJson);
    EXPECT_EQ(requests[0]["headers"]["content-type"], "application/json;charset=UTF-8");
    EXPECT_EQ(requests[0]["headers"]["user-agent"], "PelkCompressUpdater/1.0");
    EXPECT_FALSE(requests[0]["headers"].contains("accept"));
}

// Builds a chain of `hops` redirects from /r0 with Location forms and statuses taken in turn
// (relative, rooted, absolute, on the server's own non-default port), ending at /end.
void BuildChain(PelkTest::HttpTestServer& server, int hops) {
    const int statuses[] = {301, 302, 303, 307, 308};
    for (int i = 0; i < hops; ++i) {
        // The last hop points at end instead of r<hops>; with hops 5, i 4 gives end.
        const auto next = i + 1 == hops ? std::string("end") : "r" + std::to_string(i + 1);
        std::string location;
        // The Location form cycles every three hops and the status every five. For five hops: r0
        // is 301 to ../chain/r1, r1 is 302 to /chain/r2, r2 is 303 to an absolute r3, r3 is 307 to
        // ../chain/r4, and r4 is 308 to /chain/end. The relative form climbs out of /chain/ and
        // back in, so it lands on the same path as the rooted one.
        switch (i % 3) {
            case 0:
                location = "../chain/" + next;
                break;
            case 1:
                location = "/chain/" + next;
                break;
            default:
                location = server.Url("/chain/" + next);
                break;
        }
        server.Redirect("/chain/r" + std::to_string(i), statuses[i % 5], location);
    }
    server.Answer("/chain/end", 200, "arrived");
}

TEST_F(HttpClientTest, FiveRedirectsAreFollowedWithTheSameRequest) {
    BuildChain(world_.server(), 5);
    std::string response;
    ASSERT_TRUE(PelkUpdater::PostJson(Url("/chain/r0"), kJson, response));
    EXPECT_EQ(response, "arrived");
    const auto requests = world_.server().Requests();
    // Five redirect hops plus the final /chain/end make six requests, each a repeat of the
    // original POST.
    ASSERT_EQ(requests.size(), 6u);
    for (const auto& request : requests) {
        EXPECT_EQ(request["method"], "POST") << request["path"];  // 303 included
        EXPECT_EQ(request["body"], kJson) << request["path"];
        EXPECT_EQ(request["headers"]["content-type"], "application/json;charset=UTF-8");
    }
    EXPECT_EQ(requests.back()["path"], "/chain/end");
}

TEST_F(HttpClientTest, SixthRedirectFails) {
    BuildChain(world_.server(), 6);
    std::string response;
    EXPECT_FALSE(PelkUpdater::PostJson(Url("/chain/r0"), kJson, response));
    EXPECT_FALSE(PelkUpdater::DownloadFile(Url("/chain/r0"), Target()));
    EXPECT_FALSE(std::filesystem::exists(Target()));
    // Each call requests r0 through r5 and gives up at r5's redirect, so two calls make six
    // requests each.
    EXPECT_EQ(world_.server().Requests().size(), 12u) << "the end of the chain is never asked for";
}

TEST_F(HttpClientTest, RedirectWithoutLocationOrToAnotherProtocolFails) {
    // A 302 route with no Location header at all.
    world_.server().Route("/nolocation", {{"status", 302}});
    world_.server().Redirect("/tofile", 302, "file:///etc/passwd");
    std::string response;
    EXPECT_FALSE(PelkUpdater::PostJson(Url("/nolocation"), kJson, response));
    EXPECT_FALSE(PelkUpdater::PostJson(Url("/tofile"), kJson, response));
    EXPECT_FALSE(PelkUpdater::PostJson(L"file:///etc/passwd", kJson, response));
}

TEST_F(HttpClientTest, FileIsCreatedOnlyForA2xxAnswer) {
    world_.server().Answer("/missing", 404, "not here");
    world_.server().Answer("/empty", 204, "");
    PelkTest::WriteFile(Target(), "older");
    // A 404 leaves the earlier file untouched. A 204 with an empty body still counts as 2xx and
    // replaces the file with an empty one.
    EXPECT_FALSE(PelkUpdater::DownloadFile(Url("/missing"), Target()));
    EXPECT_EQ(PelkTest::ReadFile(Target()), "older");
    ASSERT_TRUE(PelkUpdater::DownloadFile(Url("/empty"), Target()));
    EXPECT_EQ(PelkTest::ReadFile(Target()), "");
}

TEST_F(HttpClientTest, LargeBodyArrivesWhole) {
    std::string content;
    // Just over 3 MiB. The letters repeat every 23 bytes, a period that divides no power-of-two
    // buffer size, so a chunk written twice or out of order changes the content.
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i)
        content += static_cast<char>('a' + i % 23);
    PelkTest::WriteFile(world_.root() / "big", content);
    world_.server().Route("/big", {{"bodyFile", (world_.root() / "big").string()}});
    ASSERT_TRUE(PelkUpdater::DownloadFile(Url("/big"), Target()));
    // EXPECT_TRUE on the comparison keeps a failure from printing both multi-megabyte strings.
    EXPECT_TRUE(PelkTest::ReadFile(Target()) == content);
}

TEST_F(HttpClientTest, DroppedConnectionFailsADownloadButKeepsPartialText) {
    // The server sends 1000 of the 5000 body bytes, then drops the connection.
    world_.server().Route("/drop", {{"body", std::string(5000, 'x')}, {"dropAfter", 1000}});
    EXPECT_FALSE(PelkUpdater::DownloadFile(Url("/drop"), Target()));
    EXPECT_FALSE(std::filesystem::exists(Target()));
    std::string response;
    // The same drop counts as success for PostJson, which returns what arrived.
    EXPECT_TRUE(PelkUpdater::PostJson(Url("/drop"), kJson, response));
    EXPECT_EQ(response, std::string(1000, 'x'));
}

TEST_F(HttpClientTest, StalledServerEndsAtTheStallLimit) {
    // With the server stalling partway through the body, the download has to end through the stall
    // limit and must leave no target file.
    world_.server().Route("/stall", {{"body", std::string(5000, 'x')}, {"stallAfter", 10}});
    EXPECT_FALSE(PelkUpdater::DownloadFile(Url("/stall"), Target()));
    EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(HttpClientTest, BodiesOverTheirLimitsFail) {
    // Both limits are 100, so a 101-byte body fails and a 100-byte body passes: a body exactly at
    // the limit is accepted.
    auto settings = world_.Settings();
    settings.maxCheckResponseBytes = 100;
    settings.maxPackageBytes = 100;
    PelkTest::ScopedUpdaterSettings small(settings);
    world_.server().Answer("/big", 200, std::string(101, 'x'));
    world_.server().Answer("/fits", 200, std::string(100, 'x'));
    std::string response;
    EXPECT_FALSE(PelkUpdater::PostJson(Url("/big"), kJson, response));
    EXPECT_FALSE(PelkUpdater::DownloadFile(Url("/big"), Target()));
    EXPECT_FALSE(std::filesystem::exists(Target()));
    EXPECT_TRUE(PelkUpdater::PostJson(Url("/fits"), kJson, response));
    EXPECT_TRUE(PelkUpdater::DownloadFile(Url("/fits"), Target()));
}

TEST_F(HttpClientTest, RefusedConnectionFails) {
    // address is zero-initialized, so sin_port is 0 and bind lets the kernel pick a free loopback
    // port, which getsockname then reads back.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);  // bound but never listening: nothing answers on that port now
    std::string response;
    const auto url = L"http://127.0.0.1:" + std::to_wstring(ntohs(address.sin_port)) + L"/x";
    EXPECT_FALSE(PelkUpdater::PostJson(url, kJson, response));
}

}  // namespace
