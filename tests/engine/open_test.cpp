/*
 * Tests ArchiveEngine::Open through a fixture that holds one session slot per test; each Open call
 * hands that slot to the engine, which fills it on success and, as the failure cases expect,
 * leaves it null on failure. The cases cover listing a 7z built by the 7zz tool, error codes and
 * messages for unusable paths, passwords for encrypted names, volume sets reached from any member,
 * numbered names that are not sets, and an observer that hears the opening and can stop it.
 * Paths() sorts the names so comparisons do not depend on the order the handler lists items in.
 */
#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

class OpenTest : public ::testing::Test {
protected:
    // Always writes into the fixture's session slot, so each open overwrites whatever an earlier
    // call left there.
    ArchiveError Open(const std::filesystem::path& path, const std::wstring& password = L"") {
        return LoadedEngine().Open(path, session, password);
    }
    // Dereferences session unchecked, so call it only after an open reported Ok.
    std::vector<std::wstring> Paths() const {
        std::vector<std::wstring> paths;
        for (const auto& item : session->items)
            paths.push_back(item.path);
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    TempDir dir;
    // Starts null; the failure tests check that it is null again after a refused open.
    std::unique_ptr<ArchiveSession> session;
};

TEST_F(OpenTest, ListsItemsWithTheirProperties) {
    MakeSampleTree(dir.Path());
    Make7zz(dir.Path(), "a.7z", {"docs", "top.bin"});
    ASSERT_TRUE(Open(dir / "a.7z").Ok());
    EXPECT_EQ(session->formatName, L"7z");
    EXPECT_TRUE(session->canUpdate);
    // Folders such as docs and docs/子目录 are items of their own, and the UTF-8 names come back as
    // wide strings.
    EXPECT_EQ(Paths(), (std::vector<std::wstring>{L"docs", L"docs/locked.txt", L"docs/readme.txt",
                                                  L"docs/子目录", L"docs/子目录/文件.txt", L"top.bin"}));
    // The exact listing checked above guarantees top.bin is present when this search runs.
    const auto top = std::find_if(session->items.begin(), session->items.end(),
                                  [](const ArchiveItem& item) { return item.path == L"top.bin"; });
    EXPECT_EQ(top->size, 5000u);
    EXPECT_NE(top->crc, 0u);
    EXPECT_NE(top->modified, 0u);
    // 0100644 is the octal POSIX mode of a regular file with permissions 644.
    EXPECT_EQ(top->attributes >> 16, 0100644u) << "the POSIX mode rides in the high bits";
    EXPECT_FALSE(top->isDirectory);
    // Each item's index equals its position in items, so callers can name an item by either.
    for (size_t i = 0; i < session->items.size(); ++i)
        EXPECT_EQ(session->items[i].index, i);
}

TEST_F(OpenTest, FailuresLeaveTheSlotEmpty) {
    WriteFile(dir / "noise.7z", RandomBytes(4096, 1));
    // The link "loop" points to itself, so resolving anything below it can never finish; the
    // status-query case below uses it.
    std::filesystem::create_directory_symlink("loop", dir / "loop");
    const struct {
        const char* name;
        std::filesystem::path path;
        ArchiveErrorCode code;
        std::wstring message;
    } rows[] = {
        {"missing", dir / "missing.7z", ArchiveErrorCode::NotFound, L"Archive does not exist"},
        {"not an archive", dir / "noise.7z", ArchiveErrorCode::NotArchive,
         L"File is not a supported archive"},
        {"folder", dir.Path(), ArchiveErrorCode::NotArchive, L"Archive is not a regular file"},
    };
    for (const auto& row : rows) {
        // A fresh non-null session before each row makes EXPECT_FALSE(session) prove that the
        // failed open cleared the slot.
        session = std::make_unique<ArchiveSession>();
        const ArchiveError error = Open(row.path);
        EXPECT_EQ(error.code, row.code) << row.name << ": " << Describe(error);
        EXPECT_EQ(error.message, row.message) << row.name;
        EXPECT_FALSE(session) << row.name;
    }
    // Regression: a status query failing for another reason than "not found" used to escape as an
    // exception on the window thread.
    const ArchiveError loop = Open(dir / "loop/a.7z");
    // Resolving through the self-referencing link fails with something other than not-found; it
    // must come back as IoError with the system code kept.
    EXPECT_EQ(loop.code, ArchiveErrorCode::IoError) << Describe(loop);
    EXPECT_EQ(loop.systemCode, 1921);
    // A 300-character name is longer than the 255-byte name limit of common file systems, so the
    // status query fails and also maps to IoError.
    const ArchiveError tooLong = Open(dir / (std::string(300, 'x') + ".7z"));
    EXPECT_EQ(tooLong.code, ArchiveErrorCode::IoError) << Describe(tooLong);
}

TEST_F(OpenTest, PasswordsForEncryptedNames) {
    WriteFile(dir / "secret.txt", "secret");
    // -mhe=on encrypts the 7z header, so even the item names cannot be read without the password.
    Make7zz(dir.Path(), "he.7z", {"secret.txt"}, {"-pGood", "-mhe=on"});
    // An empty and a wrong password fail alike, since the listing itself is encrypted.
    for (const std::wstring password : {L"", L"Bad"}) {
        const ArchiveError error = Open(dir / "he.7z", password);
        EXPECT_EQ(error.code, ArchiveErrorCode::WrongPassword) << Describe(error);
        EXPECT_EQ(error.message, L"Archive cannot be opened with this password");
    }
    ASSERT_TRUE(Open(dir / "he.7z", L"Good").Ok());
    // The session keeps the password that opened it, for later work on the items.
    EXPECT_EQ(session->password, L"Good");
    // An empty selection asks about the whole archive.
    EXPECT_TRUE(session->HasEncryptedItems({}));

    WriteFile(dir / "noise.bin", RandomBytes(4096, 2));
    // Random bytes with a password given: nothing is encrypted, yet the expected code is still
    // WrongPassword.
    const ArchiveError noise = Open(dir / "noise.bin", L"Given");
    EXPECT_EQ(noise.code, ArchiveErrorCode::WrongPassword) << "a given password makes any failure code 8";
}

TEST_F(OpenTest, ReadableNamesOpenWithoutPassword) {
    WriteFile(dir / "plain.txt", "plain");
    WriteFile(dir / "secret.txt", "secret");
    Make7zz(dir.Path(), "mixed.zip", {"plain.txt"});
    // The second 7zz run adds only secret.txt with AES; names in a zip stay readable, so the open
    // needs no password.
    Make7zz(dir.Path(), "mixed.zip", {"secret.txt"}, {"-pGood", "-mem=AES256"});
    ASSERT_TRUE(Open(dir / "mixed.zip").Ok());
    // Item order is not assumed: whichever index holds plain.txt, the other holds secret.txt.
    const auto plainIndex = session->items[0].path == L"plain.txt" ? 0u : 1u;
    EXPECT_FALSE(session->HasEncryptedItems({plainIndex}));
    EXPECT_TRUE(session->HasEncryptedItems({1 - plainIndex}));
    EXPECT_TRUE(session->HasEncryptedItems({}));
}

TEST_F(OpenTest, VolumeSetsOpenFromAnyMember) {
    WriteFile(dir / "big.bin", RandomBytes(5000, 3));
    // -v1500b cuts 1500-byte volumes and -mx0 stores without compression, so 5000 bytes plus
    // headers need at least four volumes, as the next check requires.
    Make7zz(dir.Path(), "set.7z", {"big.bin"}, {"-v1500b", "-mx0"});
    ASSERT_TRUE(std::filesystem::exists(dir / "set.7z.004"));
    ASSERT_TRUE(Open(dir / "set.7z.003").Ok());
    // Opening from .003 reports the first volume as the archive path.
    EXPECT_EQ(session->archivePath, dir / "set.7z.001");
    EXPECT_EQ(Paths(), std::vector<std::wstring>{L"big.bin"});
    EXPECT_TRUE(session->canUpdate);

    // Renaming keeps the data but leaves no .002, so the set stops after .001.
    std::filesystem::rename(dir / "set.7z.002", dir / "moved");
    const ArchiveError gap = Open(dir / "set.7z.001");
    EXPECT_FALSE(gap.Ok()) << "a gap ends the set, and the first volume alone is no archive";
    // The slot still held the session of the earlier open; null here shows the failed open cleared
    // it.
    EXPECT_FALSE(session);
}

TEST_F(OpenTest, NumberedNamesWithoutASet) {
    WriteFile(dir / "a.txt", "a");
    Make7zz(dir.Path(), "real.7z", {"a.txt"});
    Make7zz(dir.Path(), "real.tar", {"a.txt"});
    // With no lone.001 beside it, lone.003 is read by content as a plain 7z.
    std::filesystem::copy_file(dir / "real.7z", dir / "lone.003");
    ASSERT_TRUE(Open(dir / "lone.003").Ok()) << "no .001 beside it: an ordinary file";
    EXPECT_EQ(session->archivePath, dir / "lone.003");
    // A .000 suffix also opens as an ordinary file.
    std::filesystem::copy_file(dir / "real.7z", dir / "zero.000");
    ASSERT_TRUE(Open(dir / "zero.000").Ok());
    // Tar content behind a lone .001 fails, per the expectation's message below.
    std::filesystem::copy_file(dir / "real.tar", dir / "tar.001");
    EXPECT_EQ(Open(dir / "tar.001").code, ArchiveErrorCode::NotArchive)
        << "a lone .001 is tried as 7z and zip only";
}

// An opening that could not be watched or stopped left a large archive's window without progress
// or a way out: the observer hears the handler's totals and the listed items, and stops the open.
TEST_F(OpenTest, AnObserverHearsTheOpeningAndCanStopIt) {
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i)
        names.push_back("f" + std::to_string(i) + ".txt");
    // 5000 entries make the listing long enough to report again after it starts, which the
    // stop-at-second-report case relies on.
    MakeZipWithNames(dir / "many.zip", names);

    std::vector<OpenProgress> reports;
    ASSERT_TRUE(LoadedEngine()
                    .Open(dir / "many.zip", session, L"",
                          [&](const OpenProgress& progress) {
                              reports.push_back(progress);
                              // Returning true lets the open go on.
                              return true;
                          })
                    .Ok());
    ASSERT_EQ(session->items.size(), 5000u);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().totalItems, 5000u);
    EXPECT_EQ(reports.front().listedItems, 0u) << "the listing reports before its first item";
    EXPECT_GT(reports.back().listedItems, 0u);
    // listedItems never goes down from one report to the next.
    for (size_t i = 1; i < reports.size(); ++i)
        EXPECT_GE(reports[i].listedItems, reports[i - 1].listedItems);

    const struct {
        const char* name;
        size_t stopAtReport;  // the report answered "stop"
    } cases[] = {{"at the first report", 0}, {"while the items are listed", 1}};
    for (const auto& c : cases) {
        size_t heard = 0;
        const ArchiveError error = LoadedEngine().Open(
            dir / "many.zip", session, L"", [&](const OpenProgress&) { return heard++ < c.stopAtReport; });
        EXPECT_EQ(error.code, ArchiveErrorCode::Cancelled) << c.name;
        // The slot held the 5000-item session from above; nullptr proves the cancelled open
        // cleared it.
        EXPECT_EQ(session, nullptr) << c.name;
        EXPECT_EQ(heard, c.stopAtReport + 1) << c.name << ": nothing is heard after the stop";
    }
}

}  // namespace
