// The updater program as the timers start it: a test build (service host and publisher are its
// build settings) copied into an install folder of the test's own, run as a separate process.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/system/instancelock.h"
#include "tests/updater/updaterworld.h"
#include "updater/updaterentry.h"

namespace {

using PelkTest::TestCertificates;
using testing::ElementsAre;

// Copies the test build of the updater into the world's install folder. It points XDG_DATA_HOME
// and XDG_RUNTIME_DIR at folders inside the world, so each run of the program sees only this
// test's files. world_ must be declared before the two environment guards, which read it while
// they are built.
class UpdaterProgramTest : public testing::Test {
protected:
    UpdaterProgramTest()
        : dataHome_("XDG_DATA_HOME", world_.dataHome().c_str()),
          runtime_("XDG_RUNTIME_DIR", (world_.root() / "run").c_str()) {
        std::filesystem::create_directory(world_.root() / "run");
        // The runtime folder is restricted to its owner, as the XDG base directory rules require
        // of XDG_RUNTIME_DIR.
        std::filesystem::permissions(world_.root() / "run", std::filesystem::perms::owner_all);
        std::filesystem::copy_file(PELK_UPDATER_TEST_BUILD, Program());
        std::filesystem::copy_file(TestCertificates::Get().rootCertificate, world_.root() / "root.pem");
        // The default settings have an empty elevation command; tests that need one rewrite the
        // file.
        WriteTestSettings({});
    }

    std::filesystem::path Program() const { return world_.installDirectory() / "PelkCompressUpdater"; }
    std::filesystem::path Cached(const std::string& name) const { return world_.cacheDirectory() / name; }

    // Writes updater-test-settings.json beside the program. It gives the server port, the CA file
    // holding the root certificate, the connect and stall timeouts, the process root and the
    // elevation command.
    void WriteTestSettings(const std::vector<std::string>& elevationCommand) {
        const nlohmann::json settings = {{"port", world_.server().port()},
                                         {"caFile", (world_.root() / "root.pem").string()},
                                         {"connectTimeoutMs", 2000},
                                         {"stallTimeoutMs", 1000},
                                         {"processRoot", world_.processRoot().string()},
                                         {"elevationCommand", elevationCommand}};
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before any run.
        std::ofstream(world_.installDirectory() / "updater-test-settings.json") << settings.dump();
    }

    // prefix goes before the program path, letting a command such as setpriv start it as another
    // user. A run that hits the 60-second deadline fails the test, but its result is still
    // returned.
    PelkTest::ProcessResult Run(const std::vector<std::string>& arguments,
                                const std::vector<std::string>& prefix = {}) {
        auto argv = prefix;
        argv.push_back(Program().string());
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto result = PelkTest::RunProcess(argv, {}, {}, std::chrono::seconds(60));
        EXPECT_FALSE(result.killedAtDeadline);
        return result;
    }

    void OfferInstaller() {
        // Serves a package signed by the trusted publisher and offers it as version 3.2.
        world_.ServeInstaller("PelkCompress_3.2", &TestCertificates::Get().publisher);
        world_.OfferUpdate("3.2", world_.server().Url("/dl/PelkCompress_3.2"));
    }

    PelkTest::UpdaterWorld world_;
    PelkTest::ScopedEnvironmentVariable dataHome_;
    PelkTest::ScopedEnvironmentVariable runtime_;
};

TEST_F(UpdaterProgramTest, DetectUpdateDownloadsVerifiesAndStartsTheInstaller) {
    OfferInstaller();
    const auto result = Run({"/detectupdate"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto arguments = world_.WaitForInstallerArguments(world_.cacheDirectory());
    ASSERT_TRUE(arguments);
    const auto package = Cached("PelkCompress_3.2").string();
    EXPECT_THAT(*arguments, ElementsAre(package, "-silence",
                                        "-installDir=" + world_.installDirectory().string(), "-update"));
    // versionCompare=-1 records that the current version is older than the offered one; the
    // package is first downloaded under a .download name.
    EXPECT_THAT(world_.LogMessages(),
                ElementsAre("Update check started. installDirectory=" + world_.installDirectory().string() +
                                ", currentVersion=3.1.0.25",
                            "Update info. latestVersion=3.2, downloadUrl=" +
                                world_.server().Url("/dl/PelkCompress_3.2") +
                                ", forceUpdate=false, versionCompare=-1",
                            "Downloaded update package: " + package + ".download",
                            "Installer launched through CreateProcessW: " + package));
    EXPECT_EQ(PelkTest::ReadFile(Cached("updatecfg.ini")),
              "[update]\nlatestVersion=3.2\ndownloadUrl=" + world_.server().Url("/dl/PelkCompress_3.2") +
                  "\ninstallerPath=" + package + "\nmd5=\nforceUpdate=0\n");
}

struct SwitchCase {
    const char* name;
    std::vector<std::string> arguments;
    bool runs;
};

class UpdaterProgramSwitches : public UpdaterProgramTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(UpdaterProgramSwitches, OnlyASwitchStartsARun) {
    // Offering the version the build already has keeps a matching run to the update check, with
    // one request and three log lines.
    world_.OfferUpdate("3.1.0.25", world_.server().Url("/dl/none"));
    const auto result = Run(GetParam().arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(world_.server().Requests().size(), GetParam().runs ? 1u : 0u);
    if (GetParam().runs) {
        EXPECT_EQ(world_.LogMessages().size(), 3u);
    } else {
        EXPECT_FALSE(std::filesystem::exists(world_.dataHome())) << "nothing logged, no folder made";
    }
}

// A run starts when one argument contains /detectupdate or -detectupdate in any case, anywhere in
// it; the bare word and a switch split over two arguments don't count.
INSTANTIATE_TEST_SUITE_P(Updater, UpdaterProgramSwitches,
                         testing::Values(SwitchCase{"MixedCase", {"/DetectUpdate"}, true},
                                         SwitchCase{"Loop", {"-detectupdateloop"}, true},
                                         SwitchCase{"SubstringAtEnd", {"/detectupdate2"}, true},
                                         SwitchCase{"SubstringInside", {"x-detectupdateloopy"}, true},
                                         SwitchCase{"AmongOthers", {"--quiet", "/DETECTUPDATE"}, true},
                                         SwitchCase{"None", {}, false},
                                         SwitchCase{"WithoutSlash", {"detectupdate"}, false},
                                         SwitchCase{"SplitAcrossArguments", {"/detect", "update"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdaterProgramTest, FailedRunExitsWithOne) {
    world_.server().Answer("/api/v1/checkupdates", 500, "");
    // A 500 answer from the check service makes the run exit with 1.
    EXPECT_EQ(Run({"/detectupdate"}).exitCode, 1);
    EXPECT_EQ(world_.LogMessages().back(), "PostJson checkupdates failed");
}

TEST_F(UpdaterProgramTest, SecondUpdaterExitsAtOnceWithoutALogLine) {
    OfferInstaller();
    // Holding the instance lock in the test process makes the program a second instance.
    Platform::InstanceLock running(PelkUpdater::kInstanceLockName);
    ASSERT_EQ(running.state(), Platform::InstanceLock::State::Acquired);
    EXPECT_EQ(Run({"/detectupdate"}).exitCode, 0);
    EXPECT_TRUE(world_.server().Requests().empty());
    EXPECT_FALSE(std::filesystem::exists(world_.dataHome()));
}

// Runs the program as a user who may not write the install folder: "nobody" when the tests run as
// root (root may write anywhere), else this user with the folder made read-only.
class UpdaterProgramWithoutWriteAccess : public UpdaterProgramTest {
protected:
    void SetUp() override {
        OfferInstaller();
        record_ = world_.root() / "elevated";
        std::filesystem::create_directory(record_);
        const auto out = (record_ / "installer-argv.txt").string();
        // The fake elevation command writes its arguments one per line to a temporary file and
        // then renames it, so the waiting test never reads a half-written list.
        PelkTest::WriteFile(world_.root() / "elevate", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + out +
                                                           ".tmp\" && mv \"" + out + ".tmp\" \"" + out +
                                                           "\"\n");
        std::filesystem::permissions(world_.root() / "elevate", std::filesystem::perms(0755));
        // A non-root user loses write access through a read-only install folder. Root would ignore
        // those bits, so in that case the program runs as nobody instead.
        if (::geteuid() != 0) {
            std::filesystem::permissions(world_.installDirectory(), std::filesystem::perms(0555));
            return;
        }
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        asUser_ = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                   "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"};
        // nobody must be able to reach the world folders and must own the runtime folder, the
        // record folder and the data home.
        std::filesystem::permissions(world_.root(), std::filesystem::perms(0755));
        for (const auto& owned : {world_.root() / "run", record_}) {
            std::filesystem::create_directories(owned);
            ASSERT_EQ(::chown(owned.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        std::filesystem::create_directories(world_.dataHome());
        ASSERT_EQ(::chown(world_.dataHome().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }

    std::filesystem::path record_;
    std::vector<std::string> asUser_;
};

TEST_F(UpdaterProgramWithoutWriteAccess, InstallerStartsThroughTheElevationCommand) {
    // The elevation command is the script followed by --as-admin.
    WriteTestSettings({(world_.root() / "elevate").string(), "--as-admin"});
    EXPECT_EQ(Run({"/detectupdate"}, asUser_).exitCode, 0);
    // The fake records what follows its own name: the setting's other words, then the installer's.
    const auto recorded = world_.WaitForInstallerArguments(record_);
    ASSERT_TRUE(recorded);
    const auto package = Cached("PelkCompress_3.2").string();
    EXPECT_THAT(*recorded, ElementsAre("--as-admin", package, "-silence",
                                       "-installDir=" + world_.installDirectory().string(), "-update"));
    const auto messages = world_.LogMessages();
    ASSERT_GE(messages.size(), 2u);
    // The last two log lines show the direct launch failing and the elevated one succeeding.
    EXPECT_THAT(std::vector<std::string>(messages.end() - 2, messages.end()),
                ElementsAre("CreateProcessW installer failed, error=740",
                            "Installer launched through ShellExecuteExW runas: " + package));
}

TEST_F(UpdaterProgramWithoutWriteAccess, WithoutAnElevationCommandThePackageStaysCached) {
    // With no elevation command the run exits with 1, yet the downloaded package and its record
    // stay in the cache.
    EXPECT_EQ(Run({"/detectupdate"}, asUser_).exitCode, 1);
    const auto messages = world_.LogMessages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(messages.end() - 2, messages.end()),
                ElementsAre("CreateProcessW installer failed, error=740",
                            "ShellExecuteExW runas installer failed, error=1223"));
    EXPECT_TRUE(std::filesystem::exists(Cached("PelkCompress_3.2")));
    EXPECT_TRUE(std::filesystem::exists(Cached("updatecfg.ini")));
}

TEST(UpdaterProgram, ReleaseBuildLinksNoWindowLibraryAndIgnoresTheTestSettings) {
    // readelf -d lists the release build's dynamic section, where the needed libraries appear; it
    // must name libcurl and nothing containing Qt.
    const auto readelf = PelkTest::RunProcess({"readelf", "-d", PELK_UPDATER_RELEASE_BUILD});
    ASSERT_EQ(readelf.exitCode, 0) << readelf.err;
    EXPECT_EQ(readelf.out.find("Qt"), std::string::npos) << readelf.out;
    EXPECT_NE(readelf.out.find("libcurl"), std::string::npos);
    // The file's raw bytes must not contain the test settings file name.
    const auto strings = PelkTest::ReadFile(PELK_UPDATER_RELEASE_BUILD);
    EXPECT_EQ(strings.find("updater-test-settings.json"), std::string::npos);
}

}  // namespace
