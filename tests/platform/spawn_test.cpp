/*
 * Checks SpawnDetached, which starts a program without waiting for it. The child must see its
 * arguments verbatim, hold only descriptors 0 to 2, have stdin on /dev/null and lead its own
 * session. A start that fails reports an error number in place of a pid.
 */
#include "platform/system/spawn.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

// Reaps the spawned child, which the caller has to do because SpawnDetached does not wait for it;
// a child ended by a signal reads as -1.
int ExitCodeOf(pid_t pid) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SpawnDetached, ChildGetsItsArgumentsAloneInItsOwnSession) {
    PelkTest::TempDir folder;
    // A descriptor without close-on-exec would be inherited by a plain spawn.
    const int leaked = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(leaked, 3);
    const auto report = (folder / "report").string();
    // The script writes each argument followed by a bar, then its own open descriptors, then a
    // word if its session id equals its pid, and last the file its stdin points to.
    const std::string script =
        "printf '%s|' \"$@\" > \"$0\"; ls /proc/$$/fd | tr '\\n' ' ' >> \"$0\"; "
        "[ \"$(ps -o sid= -p $$ | tr -d ' ')\" = \"$$\" ] && echo session >> \"$0\"; "
        "readlink /proc/$$/fd/0 >> \"$0\"";
    const auto started =
        Platform::SpawnDetached({"/bin/sh", "-c", script, report, "a b", "$HOME", "; rm -rf x"});
    ::close(leaked);
    ASSERT_TRUE(started.Started()) << started.error;
    EXPECT_EQ(ExitCodeOf(started.pid), 0);
    // The quoting-sensitive arguments come back unexpanded, and the leaked descriptor is absent
    // from the 0 1 2 list.
    EXPECT_EQ(PelkTest::ReadFile(report), "a b|$HOME|; rm -rf x|0 1 2 session\n/dev/null\n");
}

TEST(SpawnDetached, ProgramThatCannotRunFailsWithTheWindowsError) {
    PelkTest::TempDir folder;
    PelkTest::WriteFile(folder / "notexecutable", "#!/bin/sh\n");
    PelkTest::WriteFile(folder / "noformat", "just text");
    std::filesystem::permissions(folder / "noformat", std::filesystem::perms(0755));
    EXPECT_EQ(Platform::SpawnDetached({(folder / "missing").string()}).error, 2u);
    EXPECT_EQ(Platform::SpawnDetached({(folder / "noformat").string()}).error, 193u);
    if (::geteuid() != 0) {
        EXPECT_EQ(Platform::SpawnDetached({(folder / "notexecutable").string()}).error, 5u);
    }
    EXPECT_FALSE(Platform::SpawnDetached({}).Started());
}

}  // namespace
