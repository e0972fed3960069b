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
                {"/in/data", "data"},
                {"/in/.hidden", ".hidden"},
                {"/", "archive"}};
    for (const auto& row : rows)
        EXPECT_EQ(ArchiveFolderName(row.archive), std::filesystem::path(row.folder)) << row.archive;
    EXPECT_EQ(ParentOrCurrentFolder("/dl/set.7z"), std::filesystem::path("/dl"));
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
    EXPECT_EQ(QuickZipOutputPath({dir / "a/x.txt", dir / "a/y.txt"}), dir / "a/a.zip") << "the folder's name";
    EXPECT_EQ(QuickZipOutputPath({"/x.txt", "/y.txt"}), std::filesystem::path("/archive.zip"));
    EXPECT_EQ(DefaultArchiveBaseName(Paths{dir / "a/"}), std::filesystem::path("a"));
}

}  // namespace
