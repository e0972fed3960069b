// The uninstaller program from its install folder: its switches, one process at a time, no window
// without a display, and the self-delete that removes the folder after it has ended.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/system/instancelock.h"
#include "tests/uninstaller/uninstallworld.h"
#include "uninstaller/selfdelete.h"
#include "uninstaller/uninstallerentry.h"

namespace {

using PelkTest::UninstallWorld;

class UninstallerProgram : public testing::Test {
protected:
    void SetUp() override {
        world_.AddBystanders();
        world_.Install(PELK_UNINSTALLER_TEST_BUILD);
        std::ofstream(world_.installFolder() / "uninstaller-test-settings.json") << nlohmann::json{
            {"pauseScale", 0},
            {"processGraceMs", 500},
            {"systemctl", world_.RecordingSystemctl().string()}}.dump();
    }

    PelkTest::ProcessResult Run(const std::vector<std::string>& arguments, bool withDisplay = false) {
        std::vector<std::string> argv = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};
        if (!withDisplay) argv.insert(argv.end(), {"-u", "QT_QPA_PLATFORM"});
        argv.push_back((world_.installFolder() / "PelkunInstall").string());
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return PelkTest::RunProcess(argv, {}, {}, std::chrono::seconds(60));
    }

    bool Installed() const { return std::filesystem::exists(world_.installFolder() / "PelkCompress"); }

    PelkTest::TempDir root_;
    UninstallWorld world_{root_.Path()};
};

struct ModeCase {
    const char* name;
    const char* commandLine;
    bool silent;
};

class UninstallerSwitch : public UninstallerProgram, public testing::WithParamInterface<ModeCase> {};

TEST_P(UninstallerSwitch, SilentRemovesTheProductElseTheWindowWouldAsk) {
    // Without a display the interactive mode cannot show its window and ends with nothing done.
    const auto result = Run({GetParam().commandLine});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Installed(), !GetParam().silent);
    EXPECT_EQ(std::filesystem::exists(world_.installFolder()), !GetParam().silent)
        << "the silent mode removes the folder with the uninstaller in it";
}

INSTANTIATE_TEST_SUITE_P(Uninstaller, UninstallerSwitch,
                         testing::Values(ModeCase{"Dash", "-silence", true},
                                         ModeCase{"SlashWithValue", "/silence=yes", true},
                                         ModeCase{"UpperCase", "-SILENCE", false},
                                         ModeCase{"None", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UninstallerProgram, ASecondStartAsksTheRunningWindowForwardAndTouchesNothing) {
    // This test holds the lock and listens as the running uninstaller's window would.
    Platform::InstanceLock lock(PelkUninstaller::kInstanceLockName);
    ASSERT_EQ(lock.state(), Platform::InstanceLock::State::Acquired);
    const auto socketPath =
        Platform::InstanceLock::Folder() / (std::string(PelkUninstaller::kInstanceLockName) + ".activate");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    const auto result = Run({"-silence"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(Installed());
    const int client = ::accept(listener, nullptr, nullptr);
    EXPECT_GE(client, 0) << "the second start asked the window to come forward";
    if (client >= 0) ::close(client);
    ::close(listener);
    ::unlink(socketPath.c_str());
}

TEST(SelfDelete, RemovesTheFolderAfterTheUninstallerHasEnded) {
    PelkTest::TempDir root;
    // A path of more than 200 characters ending in a name that a command line would run: it is an
    // argument, never part of the script.
    std::filesystem::path parent = root.Path();
    while (parent.string().size() < 200)
        parent /= "长路径的一层";
    const auto folder = parent / "Pelk $(touch injected) `touch injected2`; touch injected3";
    PelkTest::WriteFile(folder / "PelkunInstall", "x");
    PelkTest::WriteFile(folder / "skin" / "UnInstall" / "skin.xml", "x");
    // The shell starts in this process's folder: the folder of the test, so that any command the
    // name ran would leave its file where the test looks.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(root.Path());
    const bool started = PelkUninstaller::StartSelfDelete(folder);
    std::filesystem::current_path(previous);
    ASSERT_TRUE(started);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::filesystem::exists(folder) && std::chrono::steady_clock::now() < deadline)
        ::usleep(20000);  // polls for the removal
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(std::filesystem::exists(parent));
    EXPECT_EQ(PelkTest::FolderListing(root.Path()), std::vector<std::string>{"长路径的一层"})
        << "no command of the name ran";
}

}  // namespace
