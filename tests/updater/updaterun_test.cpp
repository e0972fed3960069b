/*
 * Drives whole update runs inside a throwaway world: each test sets what the loopback service
 * offers and which installer it serves, calls RunUpdateCheckFor on the world's install folder, and
 * then checks the result, the log messages, the requests the server saw and what is left in the
 * cache folder. The fixture builds its members in declaration order: first the world, then an
 * XDG_DATA_HOME override that points at the world's data home, then updater settings that point at
 * the world's server, certificates and process list. Two parameterized suites cover answers
 * without a newer version and installers with a bad signature. The single tests cover a good
 * download, MD5 handling, a running main program, a leftover link, failed checks, a dropped
 * download and a refused value.
 */
#include "updater/updaterun.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/text/utf.h"
#include "tests/updater/updaterworld.h"
#include "updater/md5.h"

namespace {

using PelkTest::TestCertificates;
using testing::ElementsAre;

const std::string kStarted = "Update check started. installDirectory=";
constexpr char kNoUpdate[] =
    "No update required. Local version is same or newer; forceUpdate is ignored without a newer version.";

class UpdateRunTest : public testing::Test {
protected:
    // The cache folder, and the log inside it, sit under XDG_DATA_HOME, so pointing it at the
    // world keeps every run inside the test's temporary root; this depends on world_ being
    // declared before dataHome_.
    UpdateRunTest() : dataHome_("XDG_DATA_HOME", world_.dataHome().c_str()) {}

    bool Run() { return PelkUpdater::RunUpdateCheckFor(world_.installDirectory()); }
    std::string Url(const std::string& path) { return world_.server().Url(path); }
    std::filesystem::path Cached(const std::string& name) const { return world_.cacheDirectory() / name; }
    std::string StartedLine() const {
        return kStarted + world_.installDirectory().string() + ", currentVersion=3.1.0.25";
    }
    // `compare` is the logged sign of installed against latest: -1 when the offer is newer, 0 when
    // equal, 1 when the installed version is newer.
    std::string InfoLine(const std::string& version, const std::string& url, bool force, int compare) const {
        return "Update info. latestVersion=" + version + ", downloadUrl=" + url +
               ", forceUpdate=" + (force ? "true" : "false") + ", versionCompare=" + std::to_string(compare);
    }
    // The signed installer served as "/dl/PelkCompress_3.2", offered as version 3.2.
    std::string OfferSignedInstaller(const std::string& md5 = {}) {
        installer_ = world_.ServeInstaller("PelkCompress_3.2", &TestCertificates::Get().publisher);
        // The offered URL carries a query the server route does not have, which lets the tests
        // check that the request path keeps the query and the cached file name drops it.
        world_.OfferUpdate("3.2", Url("/dl/PelkCompress_3.2?channel=x"), md5);
        return installer_;
    }

    PelkTest::UpdaterWorld world_;
    PelkTest::ScopedEnvironmentVariable dataHome_;
    // Declared after world_ so Settings() can read the server's port; members are destroyed in
    // reverse order, so the build settings come back before the world and its server go away.
    PelkTest::ScopedUpdaterSettings settings_{world_.Settings()};
    std::string installer_;
};

struct NoUpdateCase {
    const char* name;
    const char* latest;
    bool force;
};

class UpdateRunWithoutNewerVersion : public UpdateRunTest,
                                     public testing::WithParamInterface<NoUpdateCase> {};

// None of these answers may start a download: the server sees only the check request, and the
// cache holds only the log.
TEST_P(UpdateRunWithoutNewerVersion, SucceedsWithoutDownloading) {
    world_.ServeInstaller("PelkCompress_3.2", &TestCertificates::Get().publisher);
    world_.OfferUpdate(GetParam().latest, Url("/dl/PelkCompress_3.2"), {}, GetParam().force);
    EXPECT_TRUE(Run());
    const int compare = std::string(GetParam().latest) == "3.1.0.24" ? 1 : 0;
    EXPECT_THAT(world_.LogMessages(), ElementsAre(StartedLine(),
                                                  InfoLine(GetParam().latest, Url("/dl/PelkCompress_3.2"),
                                                           GetParam().force, compare),
                                                  kNoUpdate));
    EXPECT_EQ(world_.server().Requests().size(), 1u);
    EXPECT_EQ(PelkTest::FolderListing(world_.cacheDirectory()), std::vector<std::string>{"updater.log"});
}

// The two forced cases show that forceUpdate on its own, without a newer version, never triggers a
// download.
INSTANTIATE_TEST_SUITE_P(Updater, UpdateRunWithoutNewerVersion,
                         testing::Values(NoUpdateCase{"Same", "3.1.0.25", false},
                                         NoUpdateCase{"SameWithTrailingZero", "3.1.0.25.0", false},
                                         NoUpdateCase{"OlderForced", "3.1.0.24", true},
                                         NoUpdateCase{"SameForced", "3.1.0.25", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateRunTest, NewerVersionIsDownloadedVerifiedRecordedAndStarted) {
    const auto bytes = OfferSignedInstaller();
    // This route answers instead of the offer made just above. The logged forceUpdate=true and the
    // recorded "forceUpdate=1" show that the run reads these other key spellings ("version",
    // "MD5") and a string flag.
    world_.server().Route("/api/v1/checkupdates",
                          {{"body", nlohmann::json{{"data",
                                                    {{"version", "3.2"},
                                                     {"downloadUrl", Url("/dl/PelkCompress_3.2?channel=x")},
                                                     {"MD5", ""},
                                                     {"forceUpdate", "1"}}}}
                                        .dump()}});
    ASSERT_TRUE(Run());
    // The installer script writes its arguments into its own folder, which is the cache folder,
    // after the run has returned, so the test polls for that file.
    const auto arguments = world_.WaitForInstallerArguments(world_.cacheDirectory());
    ASSERT_TRUE(arguments);
    const auto package = Cached("PelkCompress_3.2");
    // The first entry is the script's $0, the package path, followed by the three arguments the
    // updater passes.
    EXPECT_THAT(*arguments, ElementsAre(package.string(), "-silence",
                                        "-installDir=" + world_.installDirectory().string(), "-update"));
    EXPECT_EQ(PelkTest::ReadFile(package), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(package.c_str(), &st), 0);
    // Only the owner may read, write and execute the stored package.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The record stores the values as they arrived: an empty md5 and the literal "1" for
    // forceUpdate.
    EXPECT_EQ(PelkTest::ReadFile(Cached("updatecfg.ini")),
              "[update]\nlatestVersion=3.2\ndownloadUrl=" + Url("/dl/PelkCompress_3.2?channel=x") +
                  "\ninstallerPath=" + package.string() + "\nmd5=\nforceUpdate=1\n");
    // The log shows the bytes went to the name plus ".download" first and reached the final name
    // only before launch.
    EXPECT_THAT(world_.LogMessages(),
                ElementsAre(StartedLine(), InfoLine("3.2", Url("/dl/PelkCompress_3.2?channel=x"), true, -1),
                            "Downloaded update package: " + package.string() + ".download",
                            "Installer launched through CreateProcessW: " + package.string()));
    const auto requests = world_.server().Requests();
    // One check request and one download request, and the download request keeps the query of the
    // offered URL.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["method"], "GET");
    EXPECT_EQ(requests[1]["path"], "/dl/PelkCompress_3.2?channel=x");
}

TEST_F(UpdateRunTest, Md5IsComparedNormalizedAndRecordedAsSent) {
    const auto bytes = OfferSignedInstaller();
    PelkTest::WriteFile(world_.root() / "copy", bytes);
    auto md5 = Platform::Utf8FromWide(PelkUpdater::FileMd5Hex(world_.root() / "copy"));
    for (auto& c : md5)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The uppercase hex is split as 8 characters, a dash, 8 characters, a space and the last 16,
    // so the run must ignore case and separators when it compares.
    const auto sent = md5.substr(0, 8) + "-" + md5.substr(8, 8) + " " + md5.substr(16);
    world_.OfferUpdate("3.2", Url("/dl/PelkCompress_3.2"), sent);
    ASSERT_TRUE(Run());
    ASSERT_TRUE(world_.WaitForInstallerArguments(world_.cacheDirectory()));
    // The record keeps the MD5 exactly as it was sent, not in its normalized form.
    EXPECT_NE(PelkTest::ReadFile(Cached("updatecfg.ini")).find("\nmd5=" + sent + "\n"), std::string::npos);
}

TEST_F(UpdateRunTest, Md5MismatchLeavesNoPackage) {
    // A well-formed hash that cannot match the served bytes.
    OfferSignedInstaller("00112233445566778899AABBCCDDEEFF");
    EXPECT_FALSE(Run());
    const auto messages = world_.LogMessages();
    ASSERT_EQ(messages.size(), 4u);
    // The expected value is logged in lower case even though it was offered in upper case.
    EXPECT_EQ(messages[3].rfind("MD5 mismatch. expected=00112233445566778899aabbccddeeff, actual=", 0), 0u)
        << messages[3];
    // Both hashes are 32 hex characters, so the message is the fixed text plus 64 characters.
    EXPECT_EQ(messages[3].size(), std::string("MD5 mismatch. expected=, actual=").size() + 64);
    // The downloaded file is removed after the mismatch, so only the log is left.
    EXPECT_EQ(PelkTest::FolderListing(world_.cacheDirectory()), std::vector<std::string>{"updater.log"});
}

struct BadSignatureCase {
    const char* name;
    // A member pointer picks one signer from the shared TestCertificates instance when the test
    // runs.
    const PelkTest::TestSigner TestCertificates::*signer;  // null: not signed
};

class UpdateRunWithBadSignature : public UpdateRunTest,
                                  public testing::WithParamInterface<BadSignatureCase> {};

TEST_P(UpdateRunWithBadSignature, FailsAndKeepsTheOldPackage) {
    // A package of the same name from an earlier run must survive a failed verification, because
    // only a verified ".download" file may replace it.
    PelkTest::WriteFile(Cached("PelkCompress_3.2"), "the package of an earlier run");
    const auto* signer = GetParam().signer ? &(TestCertificates::Get().*GetParam().signer) : nullptr;
    world_.ServeInstaller("PelkCompress_3.2", signer);
    world_.OfferUpdate("3.2", Url("/dl/PelkCompress_3.2"));
    EXPECT_FALSE(Run());
    const auto messages = world_.LogMessages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(
        messages[3].rfind(
            "Verify signature failed: " + Cached("PelkCompress_3.2").string() + ".download, reason=", 0),
        0u)
        << messages[3];
    EXPECT_EQ(PelkTest::ReadFile(Cached("PelkCompress_3.2")), "the package of an earlier run");
    // The rejected ".download" file is gone as well.
    EXPECT_EQ(PelkTest::FolderListing(world_.cacheDirectory()),
              (std::vector<std::string>{"PelkCompress_3.2", "updater.log"}));
}

// The cases are: no signature, a signer with another name, a TLS server certificate, and a chain
// to a root the settings do not trust.
INSTANTIATE_TEST_SUITE_P(Updater, UpdateRunWithBadSignature,
                         testing::Values(BadSignatureCase{"Unsigned", nullptr},
                                         BadSignatureCase{"WrongSigner", &TestCertificates::otherName},
                                         BadSignatureCase{"TlsCertificate", &TestCertificates::tlsServer},
                                         BadSignatureCase{"UntrustedRoot", &TestCertificates::untrusted}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateRunTest, RunningMainProgramKeepsPackageAndRecord) {
    // Puts an entry into the world's process list whose exe link ends in "pelkcompress". The run
    // still succeeds, but it launches nothing and keeps both the package and the record for later.
    world_.AddRunningProcess(4242, "pelkcompress");
    OfferSignedInstaller();
    ASSERT_TRUE(Run());
    EXPECT_EQ(world_.LogMessages().back(), "PelkCompress is running, skip install and keep package cached");
    EXPECT_EQ(PelkTest::FolderListing(world_.cacheDirectory()),
              (std::vector<std::string>{"PelkCompress_3.2", "updatecfg.ini", "updater.log"}));
}

// A symlink planted at the ".download" path must be removed rather than written through. The
// victim keeps its text, the package gets the served bytes, and the link is gone.
TEST_F(UpdateRunTest, LeftoverDownloadIsRemovedNotWrittenThrough) {
    // A leftover link must not lead the download into a file elsewhere.
    PelkTest::WriteFile(world_.root() / "victim", "keep me");
    std::filesystem::create_directories(world_.cacheDirectory());
    std::filesystem::create_symlink(world_.root() / "victim", Cached("PelkCompress_3.2.download"));
    const auto bytes = OfferSignedInstaller();
    ASSERT_TRUE(Run());
    ASSERT_TRUE(world_.WaitForInstallerArguments(world_.cacheDirectory()));
    EXPECT_EQ(PelkTest::ReadFile(world_.root() / "victim"), "keep me");
    EXPECT_EQ(PelkTest::ReadFile(Cached("PelkCompress_3.2")), bytes);
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(Cached("PelkCompress_3.2.download"))));
}

TEST_F(UpdateRunTest, CheckFailuresAreLogged) {
    // First an HTTP error status, then a 200 answer whose body is not JSON; each fails the run
    // with its own message.
    world_.server().Answer("/api/v1/checkupdates", 503, "busy");
    EXPECT_FALSE(Run());
    EXPECT_EQ(world_.LogMessages().back(), "PostJson checkupdates failed");
    world_.server().Answer("/api/v1/checkupdates", 200, "<html>\r\nbusy</html>");
    EXPECT_FALSE(Run());
    // CR and LF in the response are logged as \x0D\x0A, so the log line stays one line.
    EXPECT_EQ(world_.LogMessages().back(), "ParseUpdateInfo failed. response=<html>\\x0D\\x0Abusy</html>");
}

TEST_F(UpdateRunTest, DroppedDownloadFailsAndLeavesNothing) {
    // The server closes the connection after 70000 of the 100000 bytes; the partial file must not
    // stay in the cache.
    world_.server().Route("/dl/p", {{"body", std::string(100000, 'x')}, {"dropAfter", 70000}});
    world_.OfferUpdate("3.2", Url("/dl/p"));
    EXPECT_FALSE(Run());
    EXPECT_EQ(world_.LogMessages().back(), "DownloadFile failed: " + Url("/dl/p"));
    EXPECT_EQ(PelkTest::FolderListing(world_.cacheDirectory()), std::vector<std::string>{"updater.log"});
}

TEST_F(UpdateRunTest, ValueWithALineBreakRefusesTheUpdate) {
    OfferSignedInstaller();
    // A line break in the version would add an installerPath line to the record, so the run
    // refuses the answer before downloading; only the check request reaches the server.
    world_.OfferUpdate("3.2\ninstallerPath=/bin/sh", Url("/dl/PelkCompress_3.2"));
    EXPECT_FALSE(Run());
    const auto messages = world_.LogMessages();
    // The logged info line escapes the LF as \x0A.
    EXPECT_EQ(messages[1], InfoLine("3.2\\x0AinstallerPath=/bin/sh", Url("/dl/PelkCompress_3.2"), false, -1));
    EXPECT_EQ(messages.back(), "Update info refused: a value holds CR, LF or NUL");
    EXPECT_EQ(world_.server().Requests().size(), 1u);
}

}  // namespace
