// Removing a folder tree: everything in it goes, nothing a link points at does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/testsupport.h"
#include "uninstaller/deletedirectory.h"

namespace {

// The trailing slash must not stop the folder itself from going, and hidden files and empty
// sub-folders go with it.
TEST(DeleteDirectory, RemovesTheWholeTreeAlsoWithATrailingSlash) {
    PelkTest::TempDir root;
    PelkTest::WriteFile(root / "tree" / "a" / "b" / "file", "x");
    PelkTest::WriteFile(root / "tree" / ".hidden", "x");
    std::filesystem::create_directories(root / "tree" / "empty");
    EXPECT_TRUE(Pelk::deleteDirectory((root / "tree").string() + "/"));
    EXPECT_FALSE(std::filesystem::exists(root / "tree"));
}

// A link to a folder and a link to a file are removed as entries inside the tree, and neither is
// followed into "outside".
TEST(DeleteDirectory, RemovesLinksWithoutFollowingThem) {
    PelkTest::TempDir root;
    PelkTest::WriteFile(root / "outside" / "keep.txt", "must stay");
    std::filesystem::create_directories(root / "tree" / "sub");
    std::filesystem::create_directory_symlink(root / "outside", root / "tree" / "sub" / "folder-link");
    std::filesystem::create_symlink(root / "outside" / "keep.txt", root / "tree" / "file-link");
    EXPECT_TRUE(Pelk::deleteDirectory(root / "tree"));
    EXPECT_FALSE(std::filesystem::exists(root / "tree"));
    EXPECT_EQ(PelkTest::ReadFile(root / "outside" / "keep.txt"), "must stay");
}

// is_symlink is checked rather than exists, because exists follows a link and would report on
// "outside" instead of the link.
TEST(DeleteDirectory, AFolderThatIsALinkGoesAsALink) {
    PelkTest::TempDir root;
    PelkTest::WriteFile(root / "outside" / "keep.txt", "must stay");
    std::filesystem::create_directory_symlink(root / "outside", root / "link");
    EXPECT_TRUE(Pelk::deleteDirectory(root / "link"));
    EXPECT_FALSE(std::filesystem::is_symlink(root / "link"));
    EXPECT_EQ(PelkTest::ReadFile(root / "outside" / "keep.txt"), "must stay");
}

// The folder "locked" is made read-only (0555), so its entry cannot be unlinked. The call is still
// true: whatever can go does ("free"), and the rest stays in place. Root is skipped because it
// removes entries regardless of the folder's mode.
TEST(DeleteDirectory, WhatCannotBeRemovedStaysWithItsFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may remove anything";
    PelkTest::TempDir root;
    PelkTest::WriteFile(root / "tree" / "locked" / "file", "x");
    PelkTest::WriteFile(root / "tree" / "free", "x");
    ::chmod((root / "tree" / "locked").c_str(), 0555);
    // After the checks the mode is set back to 0755, so the folder is writable again before the
    // test ends.
    EXPECT_TRUE(Pelk::deleteDirectory(root / "tree"));
    EXPECT_TRUE(std::filesystem::exists(root / "tree" / "locked" / "file"));
    EXPECT_FALSE(std::filesystem::exists(root / "tree" / "free"));
    ::chmod((root / "tree" / "locked").c_str(), 0755);
}

// Both a missing path and a path that is a plain file give false, and the file is left untouched.
TEST(DeleteDirectory, AFolderThatCannotBeReadIsFalse) {
    PelkTest::TempDir root;
    EXPECT_FALSE(Pelk::deleteDirectory(root / "missing"));
    PelkTest::WriteFile(root / "file", "x");
    EXPECT_FALSE(Pelk::deleteDirectory(root / "file"));
    EXPECT_TRUE(std::filesystem::exists(root / "file"));
}

}  // namespace
