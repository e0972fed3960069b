// The uninstall sequences in a world with the product installed: what goes, what stays, in which
// order against running programs, and the install folders that must not be removed whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <numeric>

#include "tests/support/httptestserver.h"
#include "tests/uninstaller/uninstallworld.h"
#include "uninstaller/deletedirectory.h"
#include "uninstaller/installfolder.h"
#include "uninstaller/uninstallersettings.h"
#include "uninstaller/uninstallsequence.h"

namespace {

using PelkTest::UninstallWorld;
using testing::ElementsAre;
using testing::IsEmpty;

// Keeps every reported percentage and finish code in call order, so a test can compare the whole
// sequence rather than only the last value.
class RecordingProgress final : public Pelk::PelkIProgress {
public:
    void ReportProgress(int percentage) override { values.push_back(percentage); }
    void ReportFinished(int code) override { finished.push_back(code); }
    std::vector<int> values;
    std::vector<int> finished;
};

// Each test starts from a world that holds other programs' files and keys but not the product. The
// snapshots in SetUp come before any Install, so comparing against them after an uninstall shows
// that the product went and the bystanders stayed.
class UninstallSequence : public testing::Test {
protected:
    void SetUp() override {
        auto settings = PelkUninstaller::BuildSettings();
        settings.pauseScale = 0;
        settings.processGrace = std::chrono::milliseconds(500);
        settings.systemctl = world_.RecordingSystemctl();
        settings.updateDesktopDatabase.clear();
        settings.reportHost = "127.0.0.1";
        settings.reportPort = 9;  // nothing listens: the report fails at once
        // The settings are replaced for the whole process, which is why TearDown puts the built
        // ones back.
        PelkUninstaller::ReplaceUninstallerSettings(settings);
        // Bystanders are added before the snapshots so they count as part of what must remain.
        world_.AddBystanders();
        filesBefore_ = Files();
        keysBefore_ = world_.Keys();
        machineKeysBefore_ = world_.MachineKeys();
    }
    void TearDown() override {
        PelkUninstaller::ReplaceUninstallerSettings(PelkUninstaller::BuildSettings());
    }

    // The files below the world, without the tools the test put there and what they wrote.
    std::map<std::string, std::string> Files() const {
        // The recording systemctl and its log are written under the root by the test itself. If
        // they were left in, the log written during the run would make every comparison with
        // filesBefore_ differ.
        auto files = world_.Files();
        std::erase_if(files, [](const auto& entry) {
            return entry.first.starts_with("tools") || entry.first == "systemctl.log";
        });
        return files;
    }

    void RunSilent() {
        const auto folder = world_.installFolder();
        // The second argument is MayRemoveWholeFolder's answer for the same folder that is being
        // uninstalled.
        PelkUninstaller::RunSilentUninstall(folder, PelkUninstaller::MayRemoveWholeFolder(folder));
    }

    // Equality with the SetUp snapshots holds only if every file and key Install added is gone and
    // nothing else changed, in both the user's and the machine's hive.
    void ExpectOnlyTheProductRemoved() {
        EXPECT_EQ(Files(), filesBefore_);
        EXPECT_EQ(world_.Keys(), keysBefore_);
        EXPECT_EQ(world_.MachineKeys(), machineKeysBefore_);
    }

    PelkTest::TempDir root_;
    UninstallWorld world_{root_.Path()};
    std::map<std::string, std::string> filesBefore_;
    std::vector<std::string> keysBefore_;
    std::vector<std::string> machineKeysBefore_;
};

TEST_F(UninstallSequence, SilentRemovesEverythingTheInstallPutInPlaceAndNothingElse) {
    world_.Install();
    RunSilent();
    ExpectOnlyTheProductRemoved();
    EXPECT_FALSE(std::filesystem::exists(world_.installFolder()));
    // The recording systemctl logs one line per call. The two timers are disabled with --now, then
    // all four units are stopped, then the manager reloads.
    EXPECT_EQ(
        PelkTest::ReadFile(world_.systemctlLog()),
        "--user disable --now PelkCompressUpdater.timer PelkCompressUpdaterLoop.timer\n"
        "--user stop PelkCompressUpdater.service PelkCompressUpdater.timer PelkCompressUpdaterLoop.service "
        "PelkCompressUpdaterLoop.timer\n"
        "--user daemon-reload\n");
}

TEST_F(UninstallSequence, InteractiveReportsEveryStepInOrderAndLeavesTheFolderToTheSelfDelete) {
    world_.Install();
    RecordingProgress progress;
    PelkUninstaller::RunInteractiveUninstall(world_.installFolder(), progress);
    // std::iota fills 1, 2, ..., 100, so the check demands every percentage exactly once and in
    // rising order.
    std::vector<int> expected(100);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(progress.values, expected);
    EXPECT_THAT(progress.finished, ElementsAre(1));
    // Everything but the install folder, whose programs are gone but the rest waits for the self-delete.
    EXPECT_FALSE(std::filesystem::exists(world_.installFolder() / "PelkCompressUpdater"));
    EXPECT_FALSE(std::filesystem::exists(world_.installFolder() / "PelkCompressShellExt.so"));
    // The main program is still in place here. The self-delete, done below by deleteDirectory,
    // removes it with the rest of the folder.
    EXPECT_TRUE(std::filesystem::exists(world_.installFolder() / "PelkCompress"));
    // What the self-delete then removes.
    Pelk::deleteDirectory(world_.installFolder());
    ExpectOnlyTheProductRemoved();
}

TEST_F(UninstallSequence, SilentNeverContactsTheReportService) {
    PelkTest::NoProxyEnvironment noProxy;
    PelkTest::HttpTestServer server;
    server.Answer("/api/v1/addreport", 200, "{}");
    // Only the port changes on the settings SetUp put in place, so any report would reach the
    // local server.
    auto settings = PelkUninstaller::Settings();
    settings.reportPort = server.port();
    PelkUninstaller::ReplaceUninstallerSettings(settings);
    world_.Install();
    RunSilent();
    // An empty request list shows that the silent path made no report, not that a report failed.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(UninstallSequence, NothingInstalledIsNoError) {
    std::filesystem::create_directories(world_.installFolder());
    RunSilent();
    EXPECT_EQ(world_.Keys(), keysBefore_);
    auto files = Files();
    // The folder's own entries are left out, so the check holds whether or not the empty folder is
    // removed.
    std::erase_if(files, [](const auto& entry) { return entry.first.starts_with("opt/PelkCompress"); });
    EXPECT_EQ(files, filesBefore_);
}

TEST_F(UninstallSequence, WorksWithoutAServiceManager) {
    // No systemctl at all (a system without systemd): the unit files still go.
    auto settings = PelkUninstaller::Settings();
    settings.systemctl = root_ / "missing" / "systemctl";
    PelkUninstaller::ReplaceUninstallerSettings(settings);
    world_.Install();
    RunSilent();
    ExpectOnlyTheProductRemoved();
}

// The spawned processes are children of the test process, which is why waitpid below can read how
// each one ended.
TEST_F(UninstallSequence, StopsTheProductsProgramsInTheFolderAndNoOthers) {
    world_.Install();
    const auto folder = world_.installFolder();
    const pid_t main = world_.StartLookalike(folder / "PelkCompress");
    const pid_t stubborn = world_.StartLookalike(folder / "PelkCompressUpdater", /*ignoreTerm=*/true);
    // The same names elsewhere, a longer name in the folder, and an unrelated program: they stay.
    const pid_t elsewhere = world_.StartLookalike(root_ / "elsewhere" / "PelkCompress");
    const pid_t longer = world_.StartLookalike(root_ / "elsewhere2" / "PelkCompressHelper");
    // PelkCompress2 sits in the folder and begins with a product name, so the match must be on the
    // whole path and not on a prefix.
    const pid_t prefixed = world_.StartLookalike(folder / "PelkCompress2");
    RunSilent();
    EXPECT_FALSE(UninstallWorld::IsRunning(main));
    EXPECT_FALSE(UninstallWorld::IsRunning(stubborn)) << "a program that ignores the request is killed";
    int status = 0;
    // A SIGTERM end shows the first program stopped at the request. The stubborn one ignores
    // SIGTERM, so it can only have ended by SIGKILL.
    ASSERT_EQ(::waitpid(main, &status, 0), main);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "asked to end first";
    ASSERT_EQ(::waitpid(stubborn, &status, 0), stubborn);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(UninstallWorld::IsRunning(elsewhere));
    EXPECT_TRUE(UninstallWorld::IsRunning(longer));
    EXPECT_TRUE(UninstallWorld::IsRunning(prefixed));
}

TEST_F(UninstallSequence, AFolderWithALongPathIsRemovedWhole) {
    std::filesystem::path folder = root_ / "opt";
    // Each pass adds a separator and the 25-character name, so 26 characters, until the path
    // reaches at least 220. The product folder appended after it then passes the 200 checked
    // below.
    while (folder.string().size() < 220)
        folder /= "a-rather-long-folder-name";
    UninstallWorld world(root_.Path(), folder / "PelkCompress");
    world.Install();
    ASSERT_GT(world.installFolder().string().size(), 200u);
    PelkUninstaller::RunSilentUninstall(world.installFolder(),
                                        PelkUninstaller::MayRemoveWholeFolder(world.installFolder()));
    EXPECT_FALSE(std::filesystem::exists(world.installFolder()));
    // Only the product folder itself goes; its parent chain must stay.
    EXPECT_TRUE(std::filesystem::exists(world.installFolder().parent_path()));
}

TEST_F(UninstallSequence, AnUninstallerInDownloadsRemovesOnlyTheProductsFiles) {
    // The uninstaller was started from the downloads folder, with the user's own files beside it.
    const auto downloads = world_.world().home() / "Downloads";
    // The fixture's world supplies the home folder, and this second world on the same root
    // installs into Downloads.
    UninstallWorld world(root_.Path(), downloads);
    PelkTest::WriteFile(downloads / "holiday.jpg", "the user's photo");
    PelkTest::WriteFile(downloads / "skin" / "theme.css", "the user's own skin folder");
    world.Install();
    // A folder holding the user's files must not be removed whole, so only the product's own
    // entries may go.
    EXPECT_FALSE(PelkUninstaller::MayRemoveWholeFolder(downloads));
    PelkUninstaller::RunSilentUninstall(downloads, PelkUninstaller::MayRemoveWholeFolder(downloads));
    // The product's skin subfolders are removed, but the skin folder stays because it still holds
    // the user's theme.css.
    EXPECT_EQ(PelkTest::FolderListing(downloads), (std::vector<std::string>{"holiday.jpg", "skin"}));
    EXPECT_EQ(PelkTest::FolderListing(downloads / "skin"), std::vector<std::string>{"theme.css"});
}

TEST_F(UninstallSequence, ALinkPlantedInTheCacheIsRemovedButNotFollowed) {
    world_.Install();
    const auto outside = root_ / "precious";
    PelkTest::WriteFile(outside / "document.txt", "must stay");
    // One link points to a folder outside the cache and one to a file there. Removing the cache
    // must delete the links, not what they point to.
    std::filesystem::create_directory_symlink(outside, world_.cache() / "planted");
    std::filesystem::create_symlink(outside / "document.txt", world_.cache() / "planted-file");
    RunSilent();
    EXPECT_FALSE(std::filesystem::exists(world_.cache()));
    EXPECT_EQ(PelkTest::ReadFile(outside / "document.txt"), "must stay");
}

}  // namespace
