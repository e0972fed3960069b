/*
 * Tests the single-instance lock, a file named after the id in the per-user runtime folder and
 * held with flock. The fixture points XDG_RUNTIME_DIR at a private folder, and children made by
 * fork report the state another process sees. The runtime folder, the lock file and a fallback
 * folder under TMPDIR are each checked before use.
 */
#include "platform/system/instancelock.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using State = Platform::InstanceLock::State;

class InstanceLockTest : public testing::Test {
protected:
    // folder_ is declared before runtime_, so it exists before the variable names it; the folder
    // is made 0700 because one others may enter is not used.
    InstanceLockTest() : runtime_("XDG_RUNTIME_DIR", (folder_ / "run").c_str()) {
        std::filesystem::create_directory(folder_ / "run");
        std::filesystem::permissions(folder_ / "run", std::filesystem::perms::owner_all);
    }
    // The lock's state as another process sees it.
    State StateInChild() {
        const pid_t child = ::fork();
        // The child passes its state back as its exit status and leaves through _exit, skipping
        // the test framework's cleanup; this needs every State value to fit in 0 to 255.
        if (child == 0) ::_exit(static_cast<int>(Platform::InstanceLock("{test-lock}").state()));
        int status = 0;
        ::waitpid(child, &status, 0);
        return static_cast<State>(WEXITSTATUS(status));
    }

    PelkTest::TempDir folder_;
    PelkTest::ScopedEnvironmentVariable runtime_;
};

TEST_F(InstanceLockTest, SecondHolderIsKeptOutUntilTheFirstGoes) {
    {
        Platform::InstanceLock first("{test-lock}");
        ASSERT_EQ(first.state(), State::Acquired);
        EXPECT_EQ(StateInChild(), State::HeldElsewhere);
        EXPECT_EQ(Platform::InstanceLock("{test-lock}").state(), State::HeldElsewhere)
            << "flock is per open file";
    }
    // The first lock was closed at the end of the block, which frees it for others.
    EXPECT_EQ(StateInChild(), State::Acquired);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "run" / "{test-lock}.lock")) << "never unlinked";
}

TEST_F(InstanceLockTest, LinkInPlaceOfTheLockFileIsNotFollowed) {
    PelkTest::WriteFile(folder_ / "victim", "");
    std::filesystem::create_symlink(folder_ / "victim", folder_ / "run" / "{test-lock}.lock");
    // A link in place of the lock file makes the lock fail instead of opening the link's target.
    EXPECT_EQ(Platform::InstanceLock("{test-lock}").state(), State::Failed);
}

TEST_F(InstanceLockTest, RuntimeFolderOthersMayEnterIsNotUsed) {
    std::filesystem::permissions(folder_ / "run", std::filesystem::perms(0755));
    PelkTest::ScopedEnvironmentVariable temp("TMPDIR", folder_.Path().c_str());
    // A 0755 runtime folder is passed over for PelkCompress-<euid> under TMPDIR, which is made
    // with mode 0700.
    EXPECT_EQ(Platform::InstanceLock::Folder(), folder_ / ("PelkCompress-" + std::to_string(::geteuid())));
    EXPECT_EQ(Platform::InstanceLock("{test-lock}").state(), State::Acquired);
    struct stat st {};
    ASSERT_EQ(::stat(Platform::InstanceLock::Folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A fallback folder that is open to others is refused, not used.
    std::filesystem::permissions(Platform::InstanceLock::Folder(), std::filesystem::perms(0777));
    EXPECT_TRUE(Platform::InstanceLock::Folder().empty());
    EXPECT_EQ(Platform::InstanceLock("{test-lock}").state(), State::Failed);
}

}  // namespace
