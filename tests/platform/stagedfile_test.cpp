/*
 * Exercises StagedFile and NoFollowFolderTree. StagedFile writes a new or replacement file under a
 * folder descriptor and makes it visible only on Commit; its create calls hand back an open
 * FileHandle. Discard, or destruction without a Commit, removes whatever was staged.
 * NoFollowFolderTree walks and sets modes below a root without following links.
 */
#include "platform/file/stagedfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file/nofollowfoldertree.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;
using PelkTest::ReadFile;
using PelkTest::WriteFile;

class StagedFileTest : public ::testing::Test {
protected:
    // An O_PATH descriptor of the temporary folder is all the staged calls receive, so names are
    // resolved relative to it.
    void SetUp() override { folder = ::open(dir.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }
    void TearDown() override { ::close(folder); }
    void Write(Platform::FileHandle& file, const std::string& text) {
        UInt32 written = 0;
        ASSERT_TRUE(file.Write(text.data(), static_cast<UInt32>(text.size()), written));
    }
    // Counts directory entries so a test can see whether a staged temporary is still present
    // beside the real entry.
    std::size_t EntryCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir.Path()), {}));
    }

    PelkTest::TempDir dir;
    int folder = -1;
};

TEST_F(StagedFileTest, ANewFileIsKeptOnCommitAndRemovedOnDiscard) {
    for (const bool commit : {true, false}) {
        Platform::StagedFile staged;
        Platform::FileHandle file;
        ASSERT_EQ(staged.CreateNew(folder, "new.txt", file), Platform::StagedFile::Outcome::Created);
        Write(file, "data");
        file.Close();
        // Both branches run: the first pass commits and the file stays, and the second discards
        // and the file is gone.
        commit ? (void)staged.Commit() : staged.Discard();
        EXPECT_EQ(fs::exists(dir / "new.txt"), commit);
        if (commit) fs::remove(dir / "new.txt");
    }
}

// The temporary's name is the replaced name plus a suffix: a name near the length limit must still
// be replaceable.
TEST_F(StagedFileTest, AnEntryWithTheLongestNameCanBeReplaced) {
    const std::string longest(255, 'n');
    WriteFile(dir / longest, "old");
    Platform::StagedFile staged;
    Platform::FileHandle file;
    // CreateNew refuses an existing name with Exists, so a replacement has to go through
    // CreateReplacement.
    ASSERT_EQ(staged.CreateNew(folder, longest, file), Platform::StagedFile::Outcome::Exists);
    ASSERT_TRUE(staged.CreateReplacement(folder, longest, file));
    Write(file, "new");
    EXPECT_EQ(ReadFile(dir / longest), "old") << "untouched until the commit";
    // Two entries: the old file and the staged temporary written beside it.
    EXPECT_EQ(EntryCount(), 2u);
    ASSERT_TRUE(staged.Commit());
    EXPECT_EQ(ReadFile(dir / longest), "new");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(StagedFileTest, AReplacementDiscardedLeavesTheOldEntryAlone) {
    WriteFile(dir / "a.txt", "old");
    {
        Platform::StagedFile staged;
        Platform::FileHandle file;
        ASSERT_TRUE(staged.CreateReplacement(folder, "a.txt", file));
        Write(file, "partial");
    }  // destroyed without a commit
    EXPECT_EQ(ReadFile(dir / "a.txt"), "old");
    // Only a.txt remains, so the temporary made for it was removed when staged was destroyed.
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(StagedFileTest, AFolderIsNeverReplaced) {
    fs::create_directory(dir / "sub");
    Platform::StagedFile staged;
    Platform::FileHandle file;
    // A directory under the name is refused rather than staged over, and nothing new is created.
    EXPECT_FALSE(staged.CreateReplacement(folder, "sub", file));
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    EXPECT_EQ(EntryCount(), 1u);
}

// Setting a folder's mode at the end of an extraction must not reach through a link that took its
// place: the link's target keeps its mode.
TEST(NoFollowFolderTree, ModesAreNeverSetThroughALink) {
    PelkTest::TempDir dir;
    fs::create_directories(dir / "root");
    fs::create_directories(dir / "outside");
    fs::permissions(dir / "outside", fs::perms(0700));
    fs::create_directory_symlink(dir / "outside", dir / "root/sub");
    Platform::NoFollowFolderTree tree;
    ASSERT_TRUE(tree.OpenRoot(dir / "root"));
    EXPECT_FALSE(tree.SetModeAndTime("sub", 0755u, std::nullopt));
    EXPECT_EQ(fs::status(dir / "outside").permissions(), fs::perms(0700));
    // A path whose first step is the link comes back Blocked and nothing is made beyond it, while
    // a missing path is created folder by folder and comes back Entered.
    EXPECT_EQ(tree.Enter("sub/deeper"), Platform::WalkResult::Blocked);
    EXPECT_FALSE(fs::exists(dir / "outside/deeper"));
    EXPECT_EQ(tree.Enter("made/deeper"), Platform::WalkResult::Entered);
    EXPECT_TRUE(fs::is_directory(dir / "root/made/deeper"));
}

}  // namespace
