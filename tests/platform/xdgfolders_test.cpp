#include "platform/system/xdgfolders.h"

#include <sys/stat.h>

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
    for (const char* ignored : {"relative/data", ""}) {
        ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", ignored);
        EXPECT_EQ(Platform::DataHomeFolder(), "/home/tester/.local/share") << ignored;
    }
}

TEST(XdgFolders, PrivateFolderIsMadeAndNarrowed) {
    PelkTest::TempDir folder;
    const auto target = folder / "a" / "b";
    ASSERT_TRUE(Platform::EnsurePrivateFolder(target));
    std::filesystem::permissions(target, std::filesystem::perms(0755));
    ASSERT_TRUE(Platform::EnsurePrivateFolder(target));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(Platform::IsPrivateFolder(target));
    std::filesystem::create_directory_symlink(target, folder / "link");
    EXPECT_FALSE(Platform::EnsurePrivateFolder(folder / "link")) << "a link is not the folder";
    PelkTest::WriteFile(folder / "file", "");
    EXPECT_FALSE(Platform::EnsurePrivateFolder(folder / "file"));
    EXPECT_FALSE(Platform::EnsurePrivateFolder("relative/folder"));
}

}  // namespace
