/*
 * Exercises StageFilesForArchive and MakeDragDirectory on real files in a TempDir. An empty prefix
 * returns the sources untouched with an empty stage root. A prefix such as "docs/img/" builds a
 * tree under TMPDIR that mirrors that level, and the engine is given only the top folder of that
 * tree. Name collisions are renamed, and modification times and symbolic links are kept. Each
 * staging call reads TMPDIR, so the test sets it just before the call and restores it just after.
 * A second test checks that MakeDragDirectory removes only drag folders older than a day.
 */
#include "mainwindow/staging.h"

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;

TEST(Staging, MirrorsTheLevelAndRenamesCollisions) {
    TempDir dir;
    WriteFile(dir / "one/a.txt", "first");
    WriteFile(dir / "two/a.txt", "second");
    QString error;
    // An empty prefix means the root, so the result is ok, needs no stage, and passes the given
    // path through as it is.
    const StagingResult root = StageFilesForArchive({dir / "one/a.txt"}, "", error);
    ASSERT_TRUE(root.ok);
    EXPECT_TRUE(root.stageRoot.empty()) << "adding at the root needs no copy";
    EXPECT_EQ(root.paths, std::vector<std::filesystem::path>{dir / "one/a.txt"});

    // The stage keeps what the engine stores: modification times, and links as links. A temporary
    // folder on the sources' file system gets hard links; one elsewhere (tmpfs) gets copies.
    const auto old = std::filesystem::last_write_time(dir / "one/a.txt") - std::chrono::hours(24 * 3650);
    // The time is set ten years back, so a stage file stamped with the current time fails the
    // check below.
    std::filesystem::last_write_time(dir / "one/a.txt", old);
    std::filesystem::create_symlink(dir / "one/a.txt", dir / "two/link");
    std::vector<std::filesystem::path> temporaryFolders = {dir / "tmp"};
    // /dev/shm is a different file system from the TempDir, which forces copies instead of hard
    // links. The process id keeps parallel runs apart, and the pass is skipped where the folder is
    // absent.
    if (std::filesystem::is_directory("/dev/shm"))
        temporaryFolders.push_back("/dev/shm/pelktest." + std::to_string(::getpid()));
    for (const auto& temporary : temporaryFolders) {
        SCOPED_TRACE(temporary.string());
        std::filesystem::create_directories(temporary);
        ScopedEnvironmentVariable temporaryFolder("TMPDIR", temporary.c_str());
        const StagingResult staged =
            StageFilesForArchive({dir / "one/a.txt", dir / "two/a.txt", dir / "two"}, "docs/img/", error);
        // Restoring the variable straight after the call means only the staging itself sees the
        // temporary folder.
        temporaryFolder.Restore();
        ASSERT_TRUE(staged.ok) << error.toStdString();
        // All three sources end up under one path, stageRoot/docs, which is the first part of the
        // prefix.
        ASSERT_EQ(staged.paths.size(), 1u);
        EXPECT_EQ(staged.paths[0], staged.stageRoot / "docs");
        EXPECT_EQ(ReadFile(staged.stageRoot / "docs/img/a.txt"), "first");
        // The second a.txt collides with the first and gets " (1)" before its extension.
        EXPECT_EQ(ReadFile(staged.stageRoot / "docs/img/a (1).txt"), "second");
        EXPECT_EQ(std::filesystem::last_write_time(staged.stageRoot / "docs/img/a.txt"), old);
        // The folder "two" is staged whole, so its own a.txt keeps its name there.
        EXPECT_EQ(ReadFile(staged.stageRoot / "docs/img/two/a.txt"), "second");
        EXPECT_TRUE(std::filesystem::is_symlink(staged.stageRoot / "docs/img/two/link"));
        std::filesystem::remove_all(staged.stageRoot);
        EXPECT_EQ(ReadFile(dir / "one/a.txt"), "first") << "removing the stage leaves the sources";
        std::filesystem::remove_all(temporary);
    }

    // A missing source makes staging fail, and the error text begins with its fixed prefix.
    EXPECT_FALSE(StageFilesForArchive({dir / "missing"}, "docs/", error).ok);
    EXPECT_TRUE(error.startsWith(QStringLiteral("源文件不存在：")));
}

TEST(Staging, OldDragFoldersArePurged) {
    TempDir dir;
    ScopedEnvironmentVariable temporaryFolder("TMPDIR", (dir / "tmp").c_str());
    const auto root = dir / "tmp/PelkCompressDrag";
    std::filesystem::create_directories(root / "old");
    std::filesystem::create_directories(root / "young");
    WriteFile(root / "file.txt", "left alone");
    const auto now = std::filesystem::file_time_type::clock::now();
    // The 25- and 23-hour ages sit on either side of one day, so exactly one of the two folders
    // may be purged.
    std::filesystem::last_write_time(root / "old", now - std::chrono::hours(25));
    std::filesystem::last_write_time(root / "young", now - std::chrono::hours(23));
    const auto made = MakeDragDirectory();
    temporaryFolder.Restore();
    EXPECT_FALSE(std::filesystem::exists(root / "old"));
    EXPECT_TRUE(std::filesystem::exists(root / "young"));
    EXPECT_TRUE(std::filesystem::exists(root / "file.txt"));
    // The new drag folder is made directly inside the same root that was purged.
    EXPECT_EQ(made.parent_path(), root);
}

}  // namespace
