// Add and delete on every writable format, each sent only the settings its handler takes.
#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

class UpdateFormatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir / "src/keep.txt", "keep");
        WriteFile(dir / "src/drop.txt", "drop");
        WriteFile(dir / "new/added.txt", "added");
    }
    // The archive's own format, as every caller of Add passes it.
    CompressionOptions OptionsFor(const std::filesystem::path& archive, const std::wstring& password = L"") {
        std::unique_ptr<ArchiveSession> session;
        EXPECT_TRUE(LoadedEngine().Open(archive, session, L"").Ok());
        CompressionOptions options;
        options.format = session ? session->UpdateFormat() : ArchiveFormat::SevenZip;
        options.password = password;
        return options;
    }
    std::optional<std::uint32_t> IndexOf(const std::filesystem::path& archive, const std::wstring& path) {
        std::unique_ptr<ArchiveSession> session;
        EXPECT_TRUE(LoadedEngine().Open(archive, session, L"").Ok());
        for (const auto& item : session->items) {
            if (item.path == path) return item.index;
        }
        return std::nullopt;
    }
    // The names the peer lists, one per line of its technical listing.
    std::string PeerListing(const std::filesystem::path& archive) {
        const auto result = RunProcess({"7zz", "l", "-slt", "-bd", archive.string()});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        std::string paths;
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("Path = ") && line != "Path = " + archive.string())
                paths += line.substr(7) + "\n";
        }
        return paths;
    }
    // Runs `action`, which must fail with `code` and `message` and leave the folder as it was.
    void ExpectRefused(const std::filesystem::path& archive, const std::function<ArchiveError()>& action,
                       ArchiveErrorCode code, const std::wstring& message) {
        const std::string original = ReadFile(archive);
        const auto listing = FolderListing(dir.Path());
        const ArchiveError error = action();
        EXPECT_EQ(error.code, code) << Describe(error);
        EXPECT_EQ(error.message, message);
        EXPECT_TRUE(ReadFile(archive) == original) << "nothing written";
        EXPECT_EQ(FolderListing(dir.Path()), listing) << "no temporary file remains";
    }

    TempDir dir;
    CancellationToken token;
};

// Regression: add and delete on tar and WIM failed with "Invalid compression options", because
// every handler was sent the 7z properties.
TEST_F(UpdateFormatsTest, AddAndDeleteWorkOnEveryFormatThatHoldsSeveralItems) {
    for (const char* name : {"a.tar", "a.wim", "a.7z", "a.zip"}) {
        SCOPED_TRACE(name);
        const auto archive = dir / name;
        Make7zz(dir / "src", std::string("../") + name, {"keep.txt", "drop.txt"});
        const ArchiveError added =
            LoadedEngine().Add(archive, {dir / "new/added.txt"}, OptionsFor(archive), token, {});
        ASSERT_TRUE(added.Ok()) << Describe(added);
        const auto drop = IndexOf(archive, L"drop.txt");
        ASSERT_TRUE(drop.has_value());
        const ArchiveError deleted = LoadedEngine().Delete(archive, {*drop}, L"", token, {});
        ASSERT_TRUE(deleted.Ok()) << Describe(deleted);
        const std::string listed = PeerListing(archive);
        EXPECT_NE(listed.find("added.txt\n"), std::string::npos) << listed;
        EXPECT_NE(listed.find("keep.txt\n"), std::string::npos) << listed;
        EXPECT_EQ(listed.find("drop.txt\n"), std::string::npos) << listed;
        EXPECT_EQ(RunProcess({"7zz", "t", "-bd", archive.string()}).exitCode, 0);
    }
}

// A single-stream format holds exactly one item: a second one, or none, is refused before anything
// is written, while its one item can be replaced. Only 7z and ZIP encrypt: a password for another
// format is refused rather than ignored.
TEST_F(UpdateFormatsTest, RequestsAFormatCannotHoldAreRefused) {
    for (const char* name : {"keep.txt.gz", "keep.txt.bz2", "keep.txt.xz"}) {
        SCOPED_TRACE(name);
        const auto archive = dir / name;
        Make7zz(dir / "src", std::string("../") + name, {"keep.txt"});
        ExpectRefused(
            archive,
            [&] {
                return LoadedEngine().Add(archive, {dir / "new/added.txt"}, OptionsFor(archive), token, {});
            },
            ArchiveErrorCode::Unsupported, L"This archive format holds a single item");
        ExpectRefused(
            archive, [&] { return LoadedEngine().Delete(archive, {0}, L"", token, {}); },
            ArchiveErrorCode::Unsupported, L"This archive format holds a single item");
    }
    // gzip stores the item's name, so a file of that name replaces it.
    WriteFile(dir / "new/keep.txt", "replaced");
    const ArchiveError replaced = LoadedEngine().Add(dir / "keep.txt.gz", {dir / "new/keep.txt"},
                                                     OptionsFor(dir / "keep.txt.gz"), token, {});
    EXPECT_TRUE(replaced.Ok()) << Describe(replaced);
    EXPECT_EQ(RunProcess({"7zz", "e", "-so", (dir / "keep.txt.gz").string()}).out, "replaced");

    Make7zz(dir / "src", "../a.tar", {"keep.txt"});
    ExpectRefused(
        dir / "a.tar",
        [&] {
            return LoadedEngine().Add(dir / "a.tar", {dir / "new/added.txt"},
                                      OptionsFor(dir / "a.tar", L"pw"), token, {});
        },
        ArchiveErrorCode::Unsupported, L"This archive format cannot be encrypted");
}

// Regression: deleting an index the archive does not have returned success.
TEST_F(UpdateFormatsTest, DeletingAnIndexOutOfRangeIsAnError) {
    Make7zz(dir / "src", "../a.7z", {"keep.txt", "drop.txt"});
    for (const std::vector<std::uint32_t>& indices : {std::vector<std::uint32_t>{99}, {0, 2}, {0xFFFFFFFF}}) {
        ExpectRefused(
            dir / "a.7z", [&] { return LoadedEngine().Delete(dir / "a.7z", indices, L"", token, {}); },
            ArchiveErrorCode::InvalidArgument, L"Invalid archive item index");
    }
}

}  // namespace
