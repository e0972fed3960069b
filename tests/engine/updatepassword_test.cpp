// Updates of encrypted archives: the password given must be the archive's own.
#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "engine/newarchiveformat.h"
#include "engine/passwordprobe.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

class UpdatePasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir / "src/big.bin", RandomBytes(300000, 1));
        WriteFile(dir / "src/small.txt", "small");
        WriteFile(dir / "new.txt", "new");
    }
    ArchiveError Add(const std::filesystem::path& archive, const std::wstring& password) {
        CompressionOptions options;
        options.format = NewArchiveFormatFromName(archive).value_or(ArchiveFormat::SevenZip);
        options.password = password;
        return LoadedEngine().Add(archive, {dir / "new.txt"}, options, CancellationToken(), {});
    }
    ArchiveError Delete(const std::filesystem::path& archive, const std::wstring& path,
                        const std::wstring& password) {
        std::unique_ptr<ArchiveSession> session;
        EXPECT_TRUE(LoadedEngine().Open(archive, session, L"").Ok());
        std::vector<std::uint32_t> indices;
        for (const auto& item : session->items) {
            if (item.path == path) indices.push_back(item.index);
        }
        EXPECT_EQ(indices.size(), 1u) << "no item " << testing::PrintToString(path);
        session.reset();
        return LoadedEngine().Delete(archive, indices, password, CancellationToken(), {});
    }
    // The action must be refused as a password problem, leaving the archive and its folder as they were.
    void ExpectRefused(const std::filesystem::path& archive, const std::function<ArchiveError()>& action) {
        const std::string original = ReadFile(archive);
        const auto listing = FolderListing(dir.Path());
        const ArchiveError error = action();
        EXPECT_EQ(error.code, ArchiveErrorCode::WrongPassword) << Describe(error);
        EXPECT_EQ(error.message, L"The archive password is incorrect");
        EXPECT_TRUE(ReadFile(archive) == original) << "the archive is unchanged";
        EXPECT_EQ(FolderListing(dir.Path()), listing) << "no temporary file remains";
    }
    void ExpectPeerTests(const std::filesystem::path& archive) {
        const auto result = RunProcess({"7zz", "t", "-bd", "-pGood", archive.string()});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    }

    TempDir dir;
};

// Regression: adding with a wrong password to an archive whose names are readable succeeded and
// left an archive with two passwords; without a password the new items were left unencrypted.
TEST_F(UpdatePasswordTest, AddChecksThePasswordFirst) {
    const struct {
        const char* name;
        const char* archive;
        std::vector<std::string> switches;
    } rows[] = {
        {"7z", "a.7z", {"-pGood"}},
        {"7z, a block per extension", "b.7z", {"-pGood", "-ms=e"}},
        {"zip AES", "a.zip", {"-pGood", "-mem=AES256"}},
        {"zip ZipCrypto", "b.zip", {"-pGood", "-mem=ZipCrypto"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto archive = dir / row.archive;
        Make7zz(dir / "src", std::string("../") + row.archive, {"big.bin", "small.txt"}, row.switches);
        ExpectRefused(archive, [&] { return Add(archive, L"Wrong"); });
        ExpectRefused(archive, [&] { return Add(archive, L""); });
        const ArchiveError added = Add(archive, L"Good");
        EXPECT_TRUE(added.Ok()) << Describe(added);
        ExpectPeerTests(archive);
    }
}

// Regression: deleting from a solid block without the right password failed as an I/O error
// (code 12), so the front ends could not know to ask for the password.
TEST_F(UpdatePasswordTest, DeleteThatMustDecodeAsksForThePassword) {
    const auto archive = dir / "solid.7z";
    Make7zz(dir / "src", "../solid.7z", {"big.bin", "small.txt"}, {"-pGood"});
    ExpectRefused(archive, [&] { return Delete(archive, L"small.txt", L"Wrong"); });
    ExpectRefused(archive, [&] { return Delete(archive, L"small.txt", L""); });
    const ArchiveError deleted = Delete(archive, L"small.txt", L"Good");
    EXPECT_TRUE(deleted.Ok()) << Describe(deleted);
    ExpectPeerTests(archive);
}

// Removing a ZIP entry copies the others as they are and decodes nothing, so no password is needed,
// and an archive without encrypted items needs no check at all.
TEST_F(UpdatePasswordTest, UpdatesThatDecodeNothingNeedNoPassword) {
    Make7zz(dir / "src", "../a.zip", {"big.bin", "small.txt"}, {"-pGood", "-mem=AES256"});
    const ArchiveError deleted = Delete(dir / "a.zip", L"small.txt", L"");
    EXPECT_TRUE(deleted.Ok()) << Describe(deleted);
    ExpectPeerTests(dir / "a.zip");

    Make7zz(dir / "src", "../plain.7z", {"big.bin", "small.txt"});
    const ArchiveError added = Add(dir / "plain.7z", L"Good");
    EXPECT_TRUE(added.Ok()) << Describe(added);
    ExpectPeerTests(dir / "plain.7z");
}

// The probe item decodes quickly: of a solid block only its first item (later ones need the whole
// block before them decoded), the smallest of those, and an item with data before an empty one.
TEST_F(UpdatePasswordTest, ThePasswordIsCheckedOnAnItemThatDecodesQuickly) {
    WriteFile(dir / "p/a-big.dat", RandomBytes(200000, 2));
    WriteFile(dir / "p/b-tiny.dat", "tiny");             // the smallest, but behind a-big.dat in its block
    WriteFile(dir / "p/m.txt", std::string(1000, 'm'));  // first and only item of its block
    WriteFile(dir / "p/empty.txt", "");
    const struct {
        const char* archive;
        std::vector<std::string> switches;
        std::wstring expected;
    } rows[] = {
        {"probe.7z", {"-pGood", "-ms=e"}, L"m.txt"},
        {"probe.zip", {"-pGood", "-mem=AES256", "-mx=0"}, L"b-tiny.dat"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.archive);
        Make7zz(dir / "p", std::string("../") + row.archive,
                {"a-big.dat", "b-tiny.dat", "m.txt", "empty.txt"}, row.switches);
        std::unique_ptr<ArchiveSession> session;
        ASSERT_TRUE(LoadedEngine().Open(dir / row.archive, session, L"").Ok());
        const auto probe = PasswordProbeItem(*session);
        ASSERT_TRUE(probe.has_value());
        EXPECT_EQ(session->items[*probe].path, row.expected);
    }
    Make7zz(dir / "p", "../plain.7z", {"m.txt"});
    std::unique_ptr<ArchiveSession> session;
    ASSERT_TRUE(LoadedEngine().Open(dir / "plain.7z", session, L"").Ok());
    EXPECT_FALSE(PasswordProbeItem(*session).has_value()) << "nothing encrypted, nothing to check";
}

}  // namespace
