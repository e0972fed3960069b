/*
 * Tests the path rules used during extraction: which item names are safe to write, whether a path
 * stays under the destination, how a free name is chosen beside an existing file, and when one
 * root folder named like the archive is dropped. Most tests run a table of inputs through a single
 * function, so a failing row names its input. MakeUniquePath is tested on a real temporary folder,
 * and files are written between calls to move its answer along.
 */
#include "engine/extractpaths.h"

#include <gtest/gtest.h>

#include "platform/text/utf.h"

#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;

// Names with a colon inside were refused, so archives of files such as "12:30 notes.txt" could not
// be extracted; only the drive form at the start is unsafe here.
TEST(IsSafeArchivePath, Table) {
    // A colon is refused only as a leading one-letter drive form: "C:a", "a:b" and "x:" fail,
    // while "1:a", "dir/C:x" and a CJK letter before the colon pass. Empty segments, ".."
    // segments, leading separators, an embedded NUL and the empty path are also refused, but "."
    // segments, a trailing slash and dots inside a name are not.
    const struct {
        std::wstring path;
        bool safe;
    } rows[] = {
        {L"a.txt", true},
        {L"dir/sub/a.txt", true},
        {L"dir/./a.txt", true},
        {L"dir/", true},
        {L"..a/b..", true},
        {L"12:30 notes.txt", true},
        {L"man/Foo::Bar.3pm", true},
        {L"1:a", true},
        {L"dir/C:x", true},
        {L"\u4E2D:x", true},
        {L"", false},
        {L"/a", false},
        {L"\\a", false},
        {L"C:a", false},
        {L"C:\\a", false},
        {L"c:/a", false},
        {L"x:", false},
        {L"a:b", false},
        {L"a//b", false},
        {L"a\\\\b", false},
        {L"..", false},
        {L"a/..", false},
        {L"a/../b", false},
        {L"a\\..\\b", false},
        {std::wstring(L"a\0b", 3), false},
    };
    // The wide path is turned into UTF-8 so a failing row prints readably.
    for (const auto& row : rows)
        EXPECT_EQ(IsSafeArchivePath(row.path), row.safe) << Platform::Utf8FromWide(row.path);
}

// Whole components are compared, so "/data/outside" is not within "/data/out" despite the shared
// prefix, while the root itself counts as within.
TEST(IsWithinRoot, ComparesComponentsIgnoringCase) {
    EXPECT_TRUE(IsWithinRoot("/Data/Out/a/b", "/data/out"));
    EXPECT_TRUE(IsWithinRoot("/data/out", "/data/out"));
    EXPECT_FALSE(IsWithinRoot("/data", "/data/out"));
    EXPECT_FALSE(IsWithinRoot("/data/outside/a", "/data/out"));
}

TEST(MakeUniquePath, CountsUpFromOne) {
    PelkTest::TempDir dir;
    EXPECT_EQ(MakeUniquePath(dir / "report.txt"), dir / "report.txt");
    PelkTest::WriteFile(dir / "report.txt", "");
    // Each call returns the lowest free number, so writing the previous answer moves the next one
    // from (1) to (2).
    EXPECT_EQ(MakeUniquePath(dir / "report.txt"), dir / "report (1).txt");
    PelkTest::WriteFile(dir / "report (1).txt", "");
    EXPECT_EQ(MakeUniquePath(dir / "report.txt"), dir / "report (2).txt");
    PelkTest::WriteFile(dir / "noext", "");
    EXPECT_EQ(MakeUniquePath(dir / "noext"), dir / "noext (1)");
    // A dangling link is an existing entry: writing to its name would create its target.
    std::filesystem::create_symlink(dir / "nowhere", dir / "link.txt");
    EXPECT_EQ(MakeUniquePath(dir / "link.txt"), dir / "link (1).txt");
}

TEST(NumberedFileName, KeepsTheExtension) {
    EXPECT_EQ(NumberedFileName("report.txt", 2), "report (2).txt");
    // Only the last extension stays after the number, and a name starting with a dot, such as
    // ".bashrc", counts as having no extension.
    EXPECT_EQ(NumberedFileName("archive.tar.gz", 1), "archive.tar (1).gz");
    EXPECT_EQ(NumberedFileName(".bashrc", 1), ".bashrc (1)");
}

// "Extract into a folder named after the archive" of photos.zip holding only photos/ wrote
// photos/photos/...: the one root folder of the archive's own name is not doubled, and nothing else
// changes.
TEST(DoubledRootFolder, OnlyASingleRootFolderOfTheArchivesNameIsDropped) {
    const auto folder = [](const wchar_t* path) { return ArchiveItem{0, path, 0, 0, 0, 0, 0, L"", true}; };
    const auto file = [](const wchar_t* path) { return ArchiveItem{0, path, 4, 0, 0, 0, 0, L"", false}; };
    const struct {
        const char* name;
        std::vector<ArchiveItem> items;
        const char* destination;
        // The expected dropped folder, empty when nothing is dropped.
        const char* dropped;
    } cases[] = {
        {"one folder of the archive's name",
         {folder(L"photos"), file(L"photos/a.jpg")},
         "/x/photos",
         "photos"},
        {"the folder named by its items only",
         {file(L"photos/a.jpg"), file(L"photos/b/c.jpg")},
         "/x/photos/",
         "photos"},
        {"one folder of another name", {folder(L"pictures"), file(L"pictures/a.jpg")}, "/x/photos", ""},
        {"the folder and a file beside it", {file(L"photos/a.jpg"), file(L"readme.txt")}, "/x/photos", ""},
        {"a file of the archive's name", {file(L"photos")}, "/x/photos", ""},
        {"a name differing in case only", {file(L"Photos/a.jpg")}, "/x/photos", ""},
        {"a destination of another name", {file(L"photos/a.jpg")}, "/x/elsewhere", ""},
        {"the archive's own folder", {file(L"photos/a.jpg")}, "/srv/photos", ""},
        {"an empty archive", {}, "/x/photos", ""},
    };
    // The folder is dropped only when the destination's last component equals the archive's stem,
    // with or without a trailing slash. Every item must lie under one root of exactly that name,
    // case included. The destination must not be the archive's own folder, /srv/photos.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DoubledRootFolder("/srv/photos/photos.zip", ItemList(c.items), c.destination),
                  std::filesystem::path(c.dropped));
    }
    // For "photos.7z.001", both suffixes are removed before the name is compared.
    EXPECT_EQ(DoubledRootFolder("/x/photos.7z.001", ItemList({file(L"photos/a.jpg")}), "/x/photos"), "photos")
        << "a volume set is named without its volume number";
    // Only a leading component equal to the root is removed, so the root alone becomes empty and
    // other paths are unchanged.
    EXPECT_EQ(WithoutRootFolder("photos/b/c.jpg", "photos"), "b/c.jpg");
    EXPECT_EQ(WithoutRootFolder("photos", "photos"), "");
    EXPECT_EQ(WithoutRootFolder("other/c.jpg", "photos"), "other/c.jpg");
}

}  // namespace
