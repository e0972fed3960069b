/*
 * Checks how user folders are found: environment variables first, then the user-dirs.dirs file
 * under the configuration folder, then defaults below HOME. It also checks that a private folder
 * is made and narrowed to the owner.
 */
#include "platform/system/xdgfolders.h"

#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using PelkTest::ScopedEnvironmentVariable;

TEST(XdgFolders, DataHomeTakesOnlyAnAbsoluteVariable) {
    ScopedEnvironmentVariable home("HOME", "/home/tester");
    {
        ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", "/data/here");
        EXPECT_EQ(Platform::DataHomeFolder(), "/data/here");
    }
    // An empty or relative XDG_DATA_HOME is ignored, and HOME/.local/share is used instead.
    for (const char* ignored : {"relative/data", ""}) {
        ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", ignored);
        EXPECT_EQ(Platform::DataHomeFolder(), "/home/tester/.local/share") << ignored;
    }
}

TEST(XdgFolders, DesktopAndUserFoldersFollowTheUsersDirectoryFile) {
    PelkTest::TempDir root;
    ScopedEnvironmentVariable home("HOME", root.Path().c_str());
    ScopedEnvironmentVariable config("XDG_CONFIG_HOME", (root / "config").c_str());
    // A null value unsets the variable, so the desktop comes from the file or from the HOME
    // default.
    ScopedEnvironmentVariable desktop("XDG_DESKTOP_DIR", nullptr);
    EXPECT_EQ(Platform::ConfigHomeFolder(), root / "config");
    EXPECT_EQ(Platform::DesktopFolder(), root / "Desktop");
    // A $HOME in a value is expanded and absolute paths are taken as written; the relative music
    // entry must not appear.
    PelkTest::WriteFile(root / "config" / "user-dirs.dirs",
                        "# comment\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_DOWNLOAD_DIR=\"/srv/downloads\"\n"
                        "XDG_MUSIC_DIR=\"relative\"\n");
    EXPECT_EQ(Platform::DesktopFolder(), root / "桌面");
    const auto folders = Platform::UserFolders();
    // The list holds the configured desktop and download folders as well as HOME/Downloads.
    for (const auto& expected : {root / "桌面", std::filesystem::path("/srv/downloads"), root / "Downloads"})
        EXPECT_NE(std::find(folders.begin(), folders.end(), expected), folders.end()) << expected;
    EXPECT_EQ(std::find(folders.begin(), folders.end(), "relative"), folders.end());
    {
        // The environment variable outranks the file.
        ScopedEnvironmentVariable variable("XDG_DESKTOP_DIR", "/elsewhere/desk");
        EXPECT_EQ(Platform::DesktopFolder(), "/elsewhere/desk");
    }
}

TEST(XdgFolders, PrivateFolderIsMadeAndNarrowed) {
    PelkTest::TempDir folder;
    const auto target = folder / "a" / "b";
    // The parents a and b are made as well; the second call narrows the folder, widened to 0755,
    // back to 0700.
    ASSERT_TRUE(Platform::EnsurePrivateFolder(target));
    std::filesystem::permissions(target, std::filesystem::perms(0755));
    ASSERT_TRUE(Platform::EnsurePrivateFolder(target));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(Platform::IsPrivateFolder(target));
    std::filesystem::create_directory_symlink(target, folder / "link");
    // A link, a regular file and a relative path are all refused, even when the link points at a
    // good private folder.
    EXPECT_FALSE(Platform::EnsurePrivateFolder(folder / "link")) << "a link is not the folder";
    PelkTest::WriteFile(folder / "file", "");
    EXPECT_FALSE(Platform::EnsurePrivateFolder(folder / "file"));
    EXPECT_FALSE(Platform::EnsurePrivateFolder("relative/folder"));
}

}  // namespace
