// Running a helper program to its end: its status, no descriptor of ours, and a deadline.
#include "platform/system/runprogram.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

TEST(RunProgram, GivesTheExitStatus) {
    EXPECT_EQ(Platform::RunProgramToEnd({"/bin/sh", "-c", "exit 3"}, std::chrono::seconds(20)), 3);
    EXPECT_EQ(Platform::RunProgramToEnd({"/bin/true"}, std::chrono::seconds(20)), 0);
}

TEST(RunProgram, NothingForAProgramThatCannotStartOrEndsBySignal) {
    PelkTest::TempDir folder;
    EXPECT_FALSE(Platform::RunProgramToEnd({(folder / "missing").string()}, std::chrono::seconds(20)));
    EXPECT_FALSE(Platform::RunProgramToEnd({}, std::chrono::seconds(20)));
    EXPECT_FALSE(Platform::RunProgramToEnd({"/bin/sh", "-c", "kill -9 $$"}, std::chrono::seconds(20)));
}

TEST(RunProgram, AProgramStillRunningAtTheDeadlineIsKilled) {
    // A helper that hangs (a service manager that never answers) must not hold the uninstall up.
    EXPECT_FALSE(
        Platform::RunProgramToEnd({"/bin/sh", "-c", "exec sleep 600"}, std::chrono::milliseconds(200)));
}

TEST(RunProgram, TheProgramGetsNoDescriptorOfTheCaller) {
    PelkTest::TempDir folder;
    const auto listing = folder / "fds";
    ASSERT_EQ(Platform::RunProgramToEnd({"/bin/sh", "-c", "ls /proc/self/fd > \"$0\"", listing.string()},
                                        std::chrono::seconds(20)),
              0);
    // 0, 1, 2 and the descriptor ls lists its own folder with; the shell's redirection replaced 1.
    EXPECT_EQ(PelkTest::ReadFile(listing), "0\n1\n2\n3\n");
}

}  // namespace
