/*
 * Tests the path naming helpers: the folder an archive extracts to, the parent folder of a path,
 * the output of a quick zip, and numbered volume names such as .7z.001. Volume checks go from a
 * member's name to its .001 name, and membership also looks on disk for that first volume.
 */
#include "platform/naming/archivenames.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using namespace Platform;
using Paths = std::vector<std::filesystem::path>;

TEST(ArchiveNames, FolderNames) {
    const struct {
        const char* archive;
        const char* folder;
    } rows[] = {{"/in/photos.7z.001", "photos"},
                {"/in/set.7z.002", "set"},
                {"/in/set.000", "set"},
                {"/in/b.tar.gz", "b.tar"},
                {"/in/photos.part03.rar", "photos"},
                {"/in/photos.PART1.RAR", "photos"},
                {"/in/notes.part.rar", "notes.part"},
                {"/in/my.party1.rar", "my.party1"},
                {"/in/data", "data"},
                {"/in/.hidden", ".hidden"},
                {"/", "archive"}};
    // Only volume and final suffixes go: photos.7z.001 loses .001 and then .7z, b.tar.gz keeps
    // .tar, and photos.PART1.RAR drops its part number whatever the case. notes.part.rar and
    // my.party1.rar keep part and party1 because no bare digits follow part, and a path with no
    // name falls back to archive.
    for (const auto& row : rows)
        EXPECT_EQ(ArchiveFolderName(row.archive), std::filesystem::path(row.folder)) << row.archive;
    EXPECT_EQ(ParentOrCurrentFolder("/dl/set.7z"), std::filesystem::path("/dl"));
    // A trailing separator is dropped first, so /dl/sub/ names the folder sub and its parent is
    // /dl.
    EXPECT_EQ(ParentOrCurrentFolder("/dl/sub/"), std::filesystem::path("/dl"));
    EXPECT_EQ(ParentOrCurrentFolder("bare.7z"), std::filesystem::current_path())
        << "a bare name: the current directory";
}

TEST(ArchiveNames, QuickZipNames) {
    PelkTest::TempDir dir;
    PelkTest::WriteFile(dir / "a/report.zip", "zip");
    PelkTest::WriteFile(dir / "a/report.txt", "txt");
    EXPECT_EQ(QuickZipOutputPath({dir / "a/report.zip"}), dir / "a/report_compressed.zip")
        << "never the source itself";
    EXPECT_EQ(QuickZipOutputPath({dir / "a/report.txt"}), dir / "a/report.zip");
    // Several sources are named after the folder holding them; at / that folder has no name, so
    // the archive fallback gives /archive.zip.
    EXPECT_EQ(QuickZipOutputPath({dir / "a/x.txt", dir / "a/y.txt"}), dir / "a/a.zip") << "the folder's name";
    EXPECT_EQ(QuickZipOutputPath({"/x.txt", "/y.txt"}), std::filesystem::path("/archive.zip"));
    EXPECT_EQ(DefaultArchiveBaseName(Paths{dir / "a/"}), std::filesystem::path("a"));
}

TEST(VolumeNames, NumberedExtensions) {
    const struct {
        const char* path;
        bool numbered;
        const char* first;
    } rows[] = {{"/a/x.7z.003", true, "/a/x.7z.001"}, {"/a/x.001", true, "/a/x.001"},
                {"/a/x.000", false, "/a/x.000"},      {"/a/x.0001", false, "/a/x.0001"},
                {"/a/x.7z", false, "/a/x.7z"},        {"/a/x.12a", false, "/a/x.12a"}};
    for (const auto& row : rows) {
        EXPECT_EQ(IsNumberedVolumeName(row.path), row.numbered) << row.path;
        EXPECT_EQ(FirstVolumePath(row.path), std::filesystem::path(row.first)) << row.path;
    }
}

TEST(VolumeNames, MembershipNeedsARegularFirstVolume) {
    PelkTest::TempDir dir;
    PelkTest::WriteFile(dir / "set.7z.001", "1");
    PelkTest::WriteFile(dir / "real.bin", "x");
    std::filesystem::create_directory(dir / "folder.7z.001");
    std::filesystem::create_symlink(dir / "real.bin", dir / "linked.7z.001");
    // Membership is judged by the set's .001 file alone: it must exist and be a regular file,
    // directly or through a link, so a folder named like it or a .000 name does not count.
    EXPECT_TRUE(IsVolumeSetMember(dir / "set.7z.003")) << "the member itself need not exist";
    EXPECT_TRUE(IsVolumeSetMember(dir / "set.7z.001"));
    EXPECT_TRUE(IsVolumeSetMember(dir / "linked.7z.002")) << "a link to a file is followed";
    EXPECT_FALSE(IsVolumeSetMember(dir / "folder.7z.002"));
    EXPECT_FALSE(IsVolumeSetMember(dir / "missing.7z.002"));
    EXPECT_FALSE(IsVolumeSetMember(dir / "set.7z.000"));
}

}  // namespace
