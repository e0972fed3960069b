/*
 * Checks how archive item lists become listed levels. BuildArchiveLevel walks all items for one
 * prefix, while ArchiveTree::Make builds every level in one pass and hands out shared RowSource
 * levels that must list the same rows. Further helpers map folder rows back to archive indices,
 * tell whether a level still exists, find the parent level, recognise archive files, and sort and
 * filter rows. Items and Describe turn short literals into item lists and row texts, so each level
 * is checked in one expectation.
 */
#include "mainwindow/archivelevel.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "engine/archivesession.h"
#include "mainwindow/archivetree.h"
#include "mainwindow/rowordering.h"
#include "tests/support/testsupport.h"

namespace {

using PelkArchive::ArchiveItem;
using PelkArchive::ItemList;

// Type callback for the builders: it ignores the name and returns one fixed text, so no
// expectation here depends on the type column.
QString PlainType(const QString&) {
    return QStringLiteral("文件");
}

// Items keep the order given: index is the position and modified is 1000 plus it. The third entry
// gets index 2 and date 1002, so an expected text names its item by either number.
ItemList Items(std::initializer_list<std::pair<const wchar_t*, bool>> entries) {
    ItemList items;
    for (const auto& [path, folder] : entries) {
        ArchiveItem item;
        item.index = static_cast<std::uint32_t>(items.size());
        item.path = path;
        item.isDirectory = folder;
        item.modified = 1000 + item.index;
        items.push_back(item);
    }
    return items;
}

// "name:index:date" for each row, folders marked with a trailing "/".
std::vector<std::string> Describe(const std::vector<ListItem>& rows);
// Reads every row of a shared level through AllRows and formats it as the vector overload does;
// the declaration above lets this overload call that one.
std::vector<std::string> Describe(const std::shared_ptr<const RowSource>& rows) {
    return Describe(AllRows(*rows));
}
std::vector<std::string> Describe(const std::vector<ListItem>& rows) {
    std::vector<std::string> texts;
    for (const auto& row : rows) {
        // Rows with no archive item, such as folders made up from paths, show "-"; a zero date
        // shows as nothing. So "a/:-:" is a made-up folder and "c.txt:0:1000" is item 0.
        const std::string index =
            row.archiveIndex == ListItem::kNoIndex ? "-" : std::to_string(row.archiveIndex);
        texts.push_back(row.name.toStdString() + (row.isFolder ? "/" : "") + ":" + index + ":" +
                        (row.modified ? std::to_string(row.modified) : ""));
    }
    return texts;
}

using Texts = std::vector<std::string>;

TEST(ArchiveLevel, FoldersAreMadeUpFromPaths) {
    const auto items = Items({{L"a/b/c.txt", false}});
    EXPECT_EQ(Describe(BuildArchiveLevel(items, "", PlainType)), Texts{"a/:-:"});
    EXPECT_EQ(Describe(BuildArchiveLevel(items, "a/", PlainType)), Texts{"b/:-:"});
    EXPECT_EQ(Describe(BuildArchiveLevel(items, "a/b/", PlainType)), Texts{"c.txt:0:1000"});
    EXPECT_EQ(BuildArchiveLevel(items, "a/b/", PlainType)[0].innerPath, QStringLiteral("a/b/c.txt"));
}

// A stored folder item gives its folder row its index and date whether it comes before or after
// its contents, and whether or not its path ends in a separator.
TEST(ArchiveLevel, StoredFolderItemsGiveTheirDateAndIndex) {
    EXPECT_EQ(Describe(BuildArchiveLevel(Items({{L"a/", true}, {L"a/x.txt", false}}), "", PlainType)),
              Texts{"a/:0:1000"});
    EXPECT_EQ(Describe(BuildArchiveLevel(Items({{L"a/x.txt", false}, {L"a", true}}), "", PlainType)),
              Texts{"a/:1:1001"});
}

TEST(ArchiveLevel, BackslashesCaseAndExactPrefixes) {
    // The backslash in docs\x.txt acts as a separator, and Docs/ differs from docs/ only in case.
    const auto items =
        Items({{L"docs\\x.txt", false}, {L"Docs/y.txt", false}, {L"B.txt", false}, {L"a.txt", false}});
    EXPECT_EQ(Describe(BuildArchiveLevel(items, "", PlainType)),
              (Texts{"docs/:-:", "a.txt:3:1003", "B.txt:2:1002"}))
        << "Docs and docs merge into one folder row, named as first seen; folders first, names ignoring case";
    EXPECT_EQ(Describe(BuildArchiveLevel(items, "docs/", PlainType)), Texts{"x.txt:0:1000"})
        << "the level docs/ does not show Docs/y.txt";
}

// The window lists every level from one tree made in one pass: each level must list what walking
// all items for it listed, for any order of the items.
TEST(ArchiveTree, OneTreeListsEveryLevel) {
    // The paths include doubled, leading and trailing separators and a path of separators only.
    // Items ending in a separator but not flagged as folders still make folder rows, yet only
    // flagged items give a row its index and date (deep/ and x.txt/ show "-").
    auto items = Items({{L"b/x.txt", false},
                        {L"a/", true},
                        {L"B\\y.txt", false},
                        {L"a//deep/z.txt", false},
                        {L"a/deep/", false},
                        {L"b/x.txt/", false},
                        {L"b", true},
                        {L"/top.txt", false},
                        {L"b/B/", true},
                        {L"//", false}});
    // The tree takes shared ownership of the item list, so its levels can read items after the
    // caller lets go.
    const auto tree = ArchiveTree::Make(std::make_shared<ItemList>(std::move(items)), PlainType);
    EXPECT_EQ(Describe(tree->Level("")), (Texts{"a/:1:1001", "b/:6:1006", "top.txt:7:1007"}))
        << "b and B are one row with the last folder item of either name";
    EXPECT_EQ(Describe(tree->Level("a/")), Texts{"deep/:-:"}) << "an empty component is skipped";
    EXPECT_EQ(Describe(tree->Level("a/deep/")), Texts{"z.txt:3:1003"});
    EXPECT_EQ(Describe(tree->Level("b/")), (Texts{"B/:8:1008", "x.txt/:-:", "x.txt:0:1000"}))
        << "a path ending in a separator names a folder, beside the file of that name";
    EXPECT_EQ(Describe(tree->Level("B/")), Texts{"y.txt:2:1002"}) << "levels are exact names";
    // An unknown level, or a level below a file, lists nothing rather than failing.
    EXPECT_TRUE(tree->Level("c/")->Count() == 0);
    EXPECT_TRUE(tree->Level("a/deep/z.txt/")->Count() == 0);
    // A folder row's innerPath keeps its trailing separator; a file row's path does not.
    EXPECT_EQ(tree->Level("b/")->Row(0).innerPath, QStringLiteral("b/B/"));
    EXPECT_EQ(tree->Level("b/")->Row(2).innerPath, QStringLiteral("b/x.txt"));
}

// A level sorts its files from the item list's texts without making rows: the order must be the
// rows' order (folders first, then names as QString compares them ignoring case, ties kept), and
// the filter must answer for a file as it answers for its row.
TEST(ArchiveTree, FilesAreOrderedAndFilteredAsTheirRows) {
    // The names mix case pairs, non-ASCII letters, a character outside the basic plane,
    // punctuation and digits. Digits compare as text, so file10 sorts before file9.
    const QStringList names = {"b.txt", "A.txt",       "a.TXT",  "_x",  "Z",      "ä",     "Ä.txt", "ß",
                               "ss",    "\u212Aelvin", "kelvin", "k",   "file10", "file9", "File9", "文件",
                               "a",     "😀",           "a b",    "a-b", "[x]",    "~",     "x.JPG", "y.jpg"};
    ItemList items;
    for (int i = 0; i < names.size(); ++i) {
        ArchiveItem item;
        item.index = static_cast<std::uint32_t>(i);
        // Every third path uses a backslash; all of them must still land in the level dir/.
        item.path = (i % 3 ? L"dir/" : L"dir\\") + names[i].toStdWString();
        item.method = i % 2 ? L"Deflate" : L"Store";
        // Method, crc and date vary per item, so the filters below on method, hex crc and date
        // parts pass some rows and not others.
        item.crc = 0x0A1B2C3Du * static_cast<std::uint32_t>(i);
        item.modified = 133000000000000000ull + static_cast<std::uint64_t>(i) * 864000000000ull;
        items.push_back(item);
    }
    QStringList expected = names;
    // There are no folders here, so a stable case-insensitive sort gives the whole expected order,
    // and stability keeps A.txt before a.TXT as in the list.
    std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // Names ending in .txt get a different type text, so a filter on the type has rows on both
    // sides.
    const auto typeOf = [](const QString& name) {
        return name.endsWith(".txt") ? QStringLiteral("文本文档") : QStringLiteral("文件");
    };
    const auto level = ArchiveTree::Make(std::make_shared<ItemList>(std::move(items)), typeOf)->Level("dir/");
    ASSERT_EQ(level->Count(), static_cast<size_t>(names.size()));
    for (size_t i = 0; i < level->Count(); ++i) {
        const ListItem row = level->Row(i);
        EXPECT_EQ(row.name, expected[static_cast<int>(i)]) << i;
        EXPECT_EQ(row.innerPath, "dir/" + row.name);
        // archiveIndex leads back to the position the name had in the item list.
        EXPECT_EQ(names[static_cast<int>(row.archiveIndex)], row.name);
    }
    for (const char* text : {"a", "TXT", "文本", "deflate", "0a1b", "2012", "-05-", "ß", "zz"}) {
        const QString filter = QString::fromUtf8(text).toLower();
        // Each way of asking gets its own filter built from the same text.
        RowFilter onParts(filter), onRows(filter), onLevel(filter);
        std::vector<std::uint32_t> passing;
        for (size_t i = 0; i < level->Count(); ++i) {
            // Passes decides from the item list's texts without building the row; it must give the
            // row's answer for every index.
            EXPECT_EQ(level->Passes(i, onParts), onRows.Matches(level->Row(i))) << text << " " << i;
            if (onRows.Matches(level->Row(i))) passing.push_back(static_cast<std::uint32_t>(i));
        }
        EXPECT_EQ(level->Matching(onLevel), passing) << text << ": the level matches in list order";
    }
}

// The window keeps showing a level while an update closes the session and replaces the archive:
// the level's rows must stay readable after the session is gone.
TEST(ArchiveTree, ALevelOutlivesTheSessionThatListedIt) {
    // Builds a one-file zip with the 7zz tool, so the session below reads a real archive from
    // disk.
    PelkTest::TempDir temp;
    PelkTest::WriteFile(temp / "src" / "报告.txt", "report");
    PelkTest::RunOrFail({"7zz", "a", "-bd", "-tzip", (temp / "a.zip").string(), "报告.txt"}, temp / "src");
    std::unique_ptr<PelkArchive::ArchiveSession> session;
    ASSERT_TRUE(PelkTest::LoadedEngine().Open(temp / "a.zip", session, L"").Ok());
    auto tree = ArchiveTree::Make(session->SharedItems(), PlainType);
    const auto level = tree->Level("");
    // The tree and then the session are released before the level is read; the level must still
    // hold the items it needs.
    tree.reset();
    session.reset();
    ASSERT_EQ(level->Count(), 1u);
    EXPECT_EQ(level->Row(0).name, QStringLiteral("报告.txt"));
    // 6 is the length of the file's content, "report".
    EXPECT_EQ(level->Row(0).size, 6u);
}

TEST(ArchiveLevel, AFolderRowStandsForEverythingBelowIt) {
    const auto items =
        Items({{L"a/", true}, {L"a/b/c.txt", false}, {L"ab.txt", false}, {L"a\\d.txt", false}});
    const ListedRows rows(BuildArchiveLevel(items, "", PlainType));
    ASSERT_EQ(rows.Row(0).name, QStringLiteral("a"));
    ASSERT_EQ(rows.Row(1).name, QStringLiteral("ab.txt"));
    // Row 0 (folder a) stands for the stored folder item 0, a/b/c.txt (1) and a\d.txt (3); row 1
    // adds only ab.txt (2). A plain prefix test on "a" would wrongly take in ab.txt.
    EXPECT_EQ(ArchiveIndicesForRows(rows, {0, 1}, items), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(ArchiveIndicesForRows(rows, {1}, items), (std::vector<std::uint32_t>{2}));

    // The same rule tells whether a level survives a rewrite of the archive.
    EXPECT_EQ(NormalisedFolderPath("\\a\\b\\"), QStringLiteral("a/b"));
    // The root always exists, and a level spelled with any separators exists when an item lies
    // below it.
    for (const char* level : {"", "a/", "/a/b/", "a\\b"})
        EXPECT_TRUE(ArchiveHasFolder(items, level)) << level;
    // A file path, a level differing only in case, and a level with nothing below it are not
    // folders.
    for (const char* level : {"a/b/c", "A/", "a/c/"})
        EXPECT_FALSE(ArchiveHasFolder(items, level)) << level;
}

TEST(ArchiveLevel, ParentLevels) {
    // ParentLevel drops the last component; the root and a top level both give an empty string.
    EXPECT_EQ(ParentLevel("a/b/"), QStringLiteral("a/"));
    EXPECT_EQ(ParentLevel("a/"), QString());
    EXPECT_EQ(ParentLevel(""), QString());
}

TEST(IsArchiveFile, ByNameAndVolumeSiblings) {
    PelkTest::TempDir dir;
    // Only backup.7z.001 exists on disk. A numbered name counts as an archive only when it has a
    // .001 sibling, so backup.7z.002 does, while .000 and other.7z.002 do not. Plain extensions
    // are matched regardless of case.
    PelkTest::WriteFile(dir / "backup.7z.001", "");
    const struct {
        const char* name;
        bool archive;
    } rows[] = {{"x.ZIP", true},         {"x.tar.gz", true},      {"x.zst", true},
                {"notes.txt", false},    {"backup.7z.002", true}, {"backup.7z.000", false},
                {"other.7z.002", false}, {"noext", false}};
    for (const auto& row : rows) {
        const QString path = QString::fromStdString((dir / row.name).string());
        EXPECT_EQ(IsArchiveFile(path), row.archive) << row.name;
    }
}

TEST(RowOrdering, FoldersFirstThenNamesIgnoringCase) {
    std::vector<ListItem> rows(3);
    rows[0].name = "b.txt";
    rows[1].name = "A.txt";
    rows[2].name = "z";
    rows[2].isFolder = true;
    // Folders go first whatever their name, then names compare ignoring case.
    SortRows(rows);
    EXPECT_EQ(rows[0].name, QStringLiteral("z"));
    EXPECT_EQ(rows[1].name, QStringLiteral("A.txt"));
    ListItem row;
    row.name = "Photo.JPG";
    row.path = "/data/TXT/Photo.JPG";
    EXPECT_TRUE(RowMatchesFilter(row, "jpg"));
    // The filter matches the name and the last path component only, not folders earlier in the
    // path.
    EXPECT_FALSE(RowMatchesFilter(row, "txt")) << "only the last component of the path takes part";
    row.crc = 0x0A1B2C3D;
    // The crc is matched as hex text, so part of it such as a1b also matches.
    EXPECT_TRUE(RowMatchesFilter(row, "a1b"));
}

}  // namespace
