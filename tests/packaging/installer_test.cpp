// The installer package (packaging/make-installer.sh): a silent install, an update that keeps the
// user's settings, an update killed half-way, and the updater's whole path from the update check
// to the installed new version.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/packaging/installworld.h"
#include "tests/support/testcertificates.h"
#include "tests/support/testsupport.h"
#include "tests/updater/updaterworld.h"

namespace {

using PelkTest::InstallWorld;
using PelkTest::TestCertificates;

// The script that packs a build folder into a signed installer.
const std::filesystem::path kMakeInstaller =
    std::filesystem::path(PELK_SOURCE_FOLDER) / "packaging" / "make-installer.sh";

// The installers, each made on first use and kept for the test program: this build, a newer one,
// and the newer one as a test build that stops itself once the new program folder is complete.
class InstallerPackages {
public:
    // The function-local static is built on the first call and lives until the test program exits,
    // so its folder_ keeps the packages for every later test.
    static InstallerPackages& Get() {
        static InstallerPackages packages;
        return packages;
    }
    // Built from the build folder itself.
    std::filesystem::path Current() { return Made("current", PelkTest::BinaryFolder(), {}); }
    std::filesystem::path Newer() { return Made("newer", NewerBuild(), {}); }
    // Passes --stop-at staged to the packer, so this installer stops itself once the new program
    // folder is complete.
    std::filesystem::path NewerStoppingAtSwap() {
        return Made("stopping", NewerBuild(), {"--stop-at", "staged"});
    }

private:
    // Made once; later calls find the folder and reuse it.
    std::filesystem::path NewerBuild() {
        const auto build = folder_ / "newer-build";
        if (!std::filesystem::exists(build)) PelkTest::MakeNewerBuild(build);
        return build;
    }
    // Packages are cached by name: an existing file is returned without packing again, so each
    // variant is made once per run.
    std::filesystem::path Made(const std::string& name, const std::filesystem::path& build,
                               const std::vector<std::string>& extra) {
        const auto package = folder_ / ("PelkCompressSetup-" + name);
        if (std::filesystem::exists(package)) return package;
        const auto& signer = TestCertificates::Get().publisher;
        // Arguments: the build folder, the output package, then --sign with the test publisher's
        // certificate and key. Extra switches follow.
        std::vector<std::string> argv = {
            "bash",   kMakeInstaller.string(),     build.string(),     package.string(),
            "--sign", signer.certificate.string(), signer.key.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        // Packing gets 300 seconds.
        const auto result = PelkTest::RunProcess(argv, {}, {}, std::chrono::seconds(300));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return package;
    }
    PelkTest::TempDir folder_;
};

class Installer : public testing::Test {
protected:
    // Runs an installer package directly with the given switches and a 120-second limit.
    PelkTest::ProcessResult Run(const std::filesystem::path& installer,
                                const std::vector<std::string>& switches) {
        std::vector<std::string> argv = {installer.string()};
        argv.insert(argv.end(), switches.begin(), switches.end());
        return PelkTest::RunProcess(argv, {}, {}, std::chrono::seconds(120));
    }
    // Produces e.g. "-installDir=/tmp/w/…/PelkCompress" for this world's prefix.
    std::string InstallDirSwitch() const { return "-installDir=" + world_.prefix().string(); }

    // The installed main program starts and does its work: it extracts a ZIP beside it.
    void ExpectInstalledProgramWorks() {
        // zip -j stores the icon without its folder, so extracting "here" puts PelkCompress.ico
        // directly beside the archive.
        const auto archive = world_.root() / "work" / "check.zip";
        std::filesystem::create_directories(archive.parent_path());
        PelkTest::RunOrFail(
            {"zip", "-qj", archive.string(), (world_.prefix() / "PelkCompress.ico").string()});
        // The offscreen Qt platform lets the GUI program run without a display.
        PelkTest::ScopedEnvironmentVariable offscreen("QT_QPA_PLATFORM", "offscreen");
        const auto result = PelkTest::RunProcess(
            {(world_.prefix() / "PelkCompress").string(), "--extract-here", archive.string()}, {}, {},
            std::chrono::seconds(60));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(std::filesystem::exists(archive.parent_path() / "PelkCompress.ico"));
    }

    PelkTest::TempDir root_;
    InstallWorld world_{root_.Path()};
};

TEST_F(Installer, SilentInstallIsThePerUserInstall) {
    // The current build's package, installed silently into this world's prefix.
    const auto result = Run(InstallerPackages::Get().Current(), {"-silence", InstallDirSwitch()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "") << "silence prints nothing";
    const auto installed = world_.Snapshot();
    const auto keys = world_.UserRegistry();

    // The same world installed by the script itself looks the same.
    PelkTest::TempDir otherRoot;
    // The reference: the same install done by the script in a second world under another root.
    std::map<std::string, std::string> byScript;
    std::vector<std::string> scriptKeys;
    {
        InstallWorld other(otherRoot.Path());
        ASSERT_EQ(other.Install().exitCode, 0);
        byScript = other.Snapshot();
        scriptKeys = other.UserRegistry();
    }
    // Replaces every occurrence of the other root with this test's root, e.g. "<other>/home/x"
    // becomes "<this>/home/x", so recorded paths compare equal.
    auto Replace = [&](std::string text) {
        for (auto at = text.find(otherRoot.Path().string()); at != std::string::npos;
             at = text.find(otherRoot.Path().string(), at)) {
            text.replace(at, otherRoot.Path().string().size(), root_.Path().string());
        }
        return text;
    };
    std::map<std::string, std::string> expected;
    for (const auto& [path, what] : byScript)
        expected[path] = Replace(what);
    for (auto& line : scriptKeys)
        line = Replace(line);
    // After the rewrite, the silent installer's files and keys must equal the script's exactly.
    EXPECT_EQ(installed, expected);
    EXPECT_EQ(keys, scriptKeys);
    ExpectInstalledProgramWorks();
}

TEST_F(Installer, UpdateReplacesTheProgramAndKeepsSettingsAndRegistration) {
    ASSERT_EQ(Run(InstallerPackages::Get().Current(), {"-silence", InstallDirSwitch()}).exitCode, 0);
    const auto oldVersion = InstallWorld::VersionIn(world_.prefix());
    // The user's own state: settings, a removed desktop shortcut, a value of the product's key.
    const auto settings = world_.configHome() / "PelkCompress" / "settings.json";
    // The user's own state: a settings file, a removed desktop shortcut and a changed registry
    // value. The update must keep all of them.
    PelkTest::WriteFile(settings, "{\"viewMode\": 2}");
    std::filesystem::remove(world_.desktop() / "Pelk压缩.desktop");
    PelkTest::RunOrFail({(PelkTest::BinaryFolder() / "pelksetup").string(), "set", "HKCU",
                         "Software\\PelkCompress\\ContextMenu", "ZipProgId", "other.zip"});
    auto before = world_.UserRegistry();

    const auto result = Run(InstallerPackages::Get().Newer(), {"-silence", InstallDirSwitch(), "-update"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The current build must not already carry the newer version, or the version check below would
    // prove nothing.
    EXPECT_NE(oldVersion, "3.1.0.25");
    EXPECT_EQ(InstallWorld::VersionIn(world_.prefix()), "3.1.0.25");
    EXPECT_EQ(PelkTest::ReadFile(settings), "{\"viewMode\": 2}");
    EXPECT_FALSE(std::filesystem::exists(world_.desktop() / "Pelk压缩.desktop"));
    // Only the version shown in the list of installed programs follows the update.
    for (auto& line : before) {
        if (line.find("|DisplayVersion=") != std::string::npos) {
            line = line.substr(0, line.find('=') + 1) + "3.1.0.25";
        }
    }
    EXPECT_EQ(world_.UserRegistry(), before);
    ExpectInstalledProgramWorks();
}

// A process of `group` stopped by a signal, looked up in /proc.
bool GroupHasStoppedProcess(pid_t group) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // /proc entries without a readable stat file are skipped.
        if (!std::getline(stat, line)) continue;
        // The command name sits in parentheses and may itself hold spaces or ')', so parsing
        // starts after the last ')'. E.g. "123 (a b) T 1 123 …" gives state T, parent 1, group
        // 123.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 2));
        char state = 0;
        long parent = 0, processGroup = 0;
        fields >> state >> parent >> processGroup;
        // 'T' is the stat state of a process stopped by a signal.
        if (processGroup == group && state == 'T') return true;
    }
    return false;
}

TEST_F(Installer, UpdateKilledHalfWayLeavesTheOldVersionWorking) {
    ASSERT_EQ(Run(InstallerPackages::Get().Current(), {"-silence", InstallDirSwitch()}).exitCode, 0);
    const auto oldVersion = InstallWorld::VersionIn(world_.prefix());
    const auto oldFiles = PelkTest::FileTree(world_.prefix());

    const std::string installer = InstallerPackages::Get().NewerStoppingAtSwap().string();
    const std::string installDir = InstallDirSwitch();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child makes itself a process-group leader, so one kill can reach the installer and
        // every process it starts.
        setpgid(0, 0);
        execl(installer.c_str(), installer.c_str(), "-silence", installDir.c_str(), "-update", nullptr);
        // If exec fails, _exit skips the parent's destructors and the test framework's exit
        // handlers in the child.
        _exit(127);
    }
    // The parent sets the same group, so the group exists whichever process runs first.
    setpgid(child, child);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls until the test build stops itself at its staged point, or until 60 seconds pass.
    while (!GroupHasStoppedProcess(child) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    const bool stopped = GroupHasStoppedProcess(child);
    // A negative pid signals the whole group. SIGKILL gives the installer no chance to clean up,
    // and waitpid reaps the child.
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    // Asserting only after the kill means no stopped process is left behind when the stop was not
    // reached.
    ASSERT_TRUE(stopped) << "the test build did not reach its stop";

    // The old version must still be in place, with an unchanged file tree and a program that still
    // runs.
    EXPECT_EQ(InstallWorld::VersionIn(world_.prefix()), oldVersion);
    EXPECT_EQ(PelkTest::FileTree(world_.prefix()), oldFiles);
    ExpectInstalledProgramWorks();

    // The next update clears what the killed one left and goes through.
    ASSERT_EQ(Run(InstallerPackages::Get().Newer(), {"-silence", InstallDirSwitch(), "-update"}).exitCode, 0);
    EXPECT_EQ(InstallWorld::VersionIn(world_.prefix()), "3.1.0.25");
    // The prefix's parent holds only the program folder again, so the killed run's leftovers are
    // gone.
    EXPECT_EQ(PelkTest::FolderListing(world_.prefix().parent_path()),
              std::vector<std::string>{"PelkCompress"});
}

TEST_F(Installer, RefusesAnUnknownSwitch) {
    // -InstallDir differs from -installDir only in case; the installer must exit with 2 and create
    // nothing at /x.
    const auto result = Run(InstallerPackages::Get().Current(), {"-silence", "-InstallDir=/x"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists("/x"));
}

// The updater's whole path against a loopback service: check, download, verify, start; the
// installer it starts then updates the install the updater runs from.
TEST(InstallerThroughTheUpdater, UpdatesTheInstallTheUpdaterRunsFrom) {
    PelkTest::UpdaterWorld updaterWorld;
    // Built on the updater world's root, so both worlds share the same data folder.
    InstallWorld world(updaterWorld.root());  // the same data folder: the update cache is there
    const auto install = updaterWorld.installDirectory();
    // The updater world made the install folder; it is removed so the installer starts from an
    // empty place.
    std::filesystem::remove_all(install);
    const auto installed = PelkTest::RunProcess(
        {InstallerPackages::Get().Current().string(), "-silence", "-installDir=" + install.string()});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    // The install must start older than the offered version, so the update has something to
    // change.
    ASSERT_NE(InstallWorld::VersionIn(install), "3.1.0.25");

    // The updater as tests build it (loopback host, test publisher), with its settings beside it.
    std::filesystem::copy_file(PELK_UPDATER_TEST_BUILD, install / "PelkCompressUpdater",
                               std::filesystem::copy_options::overwrite_existing);
    // Settings the test updater reads beside itself: the loopback server's port, the CA file,
    // short connect and stall timeouts, and the process root.
    std::ofstream(install / "updater-test-settings.json") << nlohmann::json{
        {"port", updaterWorld.server().port()},
        {"caFile", TestCertificates::Get().rootCertificate.string()},
        {"connectTimeoutMs", 2000},
        {"stallTimeoutMs", 1000},
        {"processRoot", updaterWorld.processRoot().string()}}.dump();
    // The download route serves the newer package, which the updater is then told to offer as
    // version 3.1.0.25.
    updaterWorld.server().Route("/dl/PelkCompressSetup",
                                {{"bodyFile", InstallerPackages::Get().Newer().string()}});
    updaterWorld.OfferUpdate("3.1.0.25", updaterWorld.server().Url("/dl/PelkCompressSetup"));

    // The updater returns after starting the installer, so the new version is polled for
    // afterwards, for up to 60 seconds.
    const auto run = PelkTest::RunProcess({(install / "PelkCompressUpdater").string(), "/detectupdate"}, {},
                                          {}, std::chrono::seconds(60));
    ASSERT_EQ(run.exitCode, 0) << testing::PrintToString(updaterWorld.LogMessages());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (InstallWorld::VersionIn(install) != "3.1.0.25" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(InstallWorld::VersionIn(install), "3.1.0.25");
    // The updater's log must record launching the installer.
    EXPECT_THAT(updaterWorld.LogMessages(),
                testing::Contains(testing::StartsWith("Installer launched through CreateProcessW: ")));
    // AppPath must point at this install's main program.
    EXPECT_EQ(InstallWorld::UserValue("Software\\PelkCompress\\ContextMenu", "AppPath"),
              (install / "PelkCompress").string());
}

}  // namespace
