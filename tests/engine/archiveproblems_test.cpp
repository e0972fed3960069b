// Archive-level errors and warnings: a damaged archive opens and shows what it can, says what is
// wrong with it, and fails test and extraction after they did what they could.
#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "platform/text/utf.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

using Words = std::vector<std::wstring>;

// Writes the archives into `dir`: each name is a row below.
void MakeDamagedArchives(const TempDir& dir) {
    WriteFile(dir / "src/hello.txt", "hello\n");
    WriteFile(dir / "src/noise.bin", RandomBytes(30000, 31));
    RunOrFail({"tar", "cf", "../whole.tar", "hello.txt"}, dir / "src");
    // Both blocks of the one item are there; the end-of-archive blocks are not.
    WriteFile(dir / "cut.tar", ReadFile(dir / "whole.tar").substr(0, 1024));
    Make7zz(dir / "src", "../intact.zip", {"hello.txt", "noise.bin"});
    Make7zz(dir / "src", "../intact.7z", {"hello.txt"});
    const std::string garbage = RandomBytes(5000, 32);
    WriteFile(dir / "tail.7z", ReadFile(dir / "intact.7z") + garbage);
    WriteFile(dir / "tail.zip", ReadFile(dir / "intact.zip") + garbage);
    // The last central directory entry claims more extra data than the archive holds.
    RunPython(
        "import sys\n"
        "data = bytearray(open(sys.argv[1], 'rb').read())\n"
        "entry = data.rfind(b'PK\\x01\\x02')\n"
        "data[entry + 30:entry + 32] = (0x7FFF).to_bytes(2, 'little')\n"
        "open(sys.argv[2], 'wb').write(data)\n",
        {(dir / "intact.zip").string(), (dir / "directory.zip").string()});
}

// What `7zz l` says about the archive, for the words our rows expect.
std::string PeerListing(const std::filesystem::path& archive) {
    const ProcessResult result = RunProcess({"7zz", "l", archive.string()});
    return result.out + result.err;
}

// A truncated tar, a zip with a broken central directory and archives with data after their end
// listed, tested and extracted with code 0: the library's archive-level flags were never read.
TEST(ArchiveProblems, DamagedArchivesOpenAndSayWhatIsWrong) {
    TempDir dir;
    MakeDamagedArchives(dir);
    const struct {
        const char* archive;
        Words errors;
        Words warnings;
        std::wstring firstItem;
    } rows[] = {
        {"intact.zip", {}, {}, L"hello.txt"},
        {"cut.tar", {L"Unexpected end of archive"}, {}, L"hello.txt"},
        {"directory.zip", {L"Unexpected end of archive"}, {}, L"hello.txt"},
        {"tail.7z", {}, {L"There are data after the end of archive"}, L"hello.txt"},
        {"tail.zip", {}, {L"There are data after the end of archive"}, L"hello.txt"},
    };
    for (const auto& row : rows) {
        std::unique_ptr<ArchiveSession> session;
        const ArchiveError error = LoadedEngine().Open(dir / row.archive, session, L"");
        ASSERT_TRUE(error.Ok()) << row.archive << ": " << Describe(error);
        EXPECT_EQ(session->problems.errors, row.errors) << row.archive;
        EXPECT_EQ(session->problems.warnings, row.warnings) << row.archive;
        ASSERT_FALSE(session->items.empty()) << row.archive;
        EXPECT_EQ(session->items[0].path, row.firstItem) << row.archive;
        const std::string peer = PeerListing(dir / row.archive);
        for (const Words* words : {&row.errors, &row.warnings}) {
            for (const auto& word : *words)
                EXPECT_NE(peer.find(Platform::Utf8FromWide(word)), std::string::npos)
                    << row.archive << ": 7zz says otherwise:\n"
                    << peer;
        }
    }
}

TEST(ArchiveProblems, TestAndExtractDoWhatTheyCanThenFailOnErrors) {
    TempDir dir;
    MakeDamagedArchives(dir);
    const struct {
        const char* archive;
        ArchiveErrorCode code;
        std::wstring message;  // the error's, or the one notice passed on
    } rows[] = {
        {"intact.zip", ArchiveErrorCode::None, L""},
        {"cut.tar", ArchiveErrorCode::DataError, L"Unexpected end of archive"},
        {"directory.zip", ArchiveErrorCode::DataError, L"Unexpected end of archive"},
        {"tail.7z", ArchiveErrorCode::None, L"There are data after the end of archive"},
    };
    for (const auto& row : rows) {
        std::unique_ptr<ArchiveSession> session;
        ASSERT_TRUE(LoadedEngine().Open(dir / row.archive, session, L"").Ok()) << row.archive;
        Words notices;
        TaskCallbacks callbacks;
        callbacks.onMessage = [&](const std::wstring& text) { notices.push_back(text); };

        const ArchiveError tested = LoadedEngine().Test(session.get(), {}, {}, callbacks);
        EXPECT_EQ(tested.code, row.code) << row.archive << ": " << Describe(tested);
        ExtractOptions options;
        options.destination = dir / "out" / row.archive;
        const ArchiveError extracted = LoadedEngine().Extract(session.get(), {}, options, {}, callbacks);
        EXPECT_EQ(extracted.code, row.code) << row.archive << ": " << Describe(extracted);
        EXPECT_EQ(ReadFile(options.destination / "hello.txt"), "hello\n")
            << row.archive << ": what could be read";
        if (row.code == ArchiveErrorCode::None) {
            EXPECT_EQ(notices, row.message.empty() ? Words{} : (Words{row.message, row.message}))
                << row.archive;
        } else {
            EXPECT_EQ(tested.message, row.message) << row.archive;
            EXPECT_EQ(extracted.message, row.message) << row.archive;
        }
    }
}

}  // namespace
