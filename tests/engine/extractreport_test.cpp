// The report an extraction gives besides its error: what it wrote, what it left out and why, and
// where it stopped.
#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

using Names = std::vector<std::wstring>;

class ExtractReportTest : public ::testing::Test {
protected:
    void OpenOrFail(const std::filesystem::path& path) {
        const ArchiveError error = LoadedEngine().Open(path, session, L"");
        ASSERT_TRUE(error.Ok()) << Describe(error);
    }
    ArchiveError Extract(OverwriteMode mode, ExtractReport& report) {
        ExtractOptions options;
        options.destination = out;
        options.overwriteMode = mode;
        return LoadedEngine().Extract(session.get(), {}, options, token, callbacks, report);
    }

    TempDir dir;
    std::filesystem::path out = dir / "out";
    std::unique_ptr<ArchiveSession> session;
    CancellationToken token;
    TaskCallbacks callbacks;
};

// One archive with an existing file, a link, a CRC error and an unsafe path: each is counted and
// named under its reason, and the stop names the unsafe item.
TEST_F(ExtractReportTest, CountsAndNamesWhatWasKeptSkippedDamagedAndWhereItStopped) {
    MakeZipOfEveryOutcome(dir / "every.zip");
    WriteFile(out / "kept.txt", "old");
    OpenOrFail(dir / "every.zip");
    ExtractReport report;
    const ArchiveError error = Extract(OverwriteMode::Skip, report);
    EXPECT_EQ(error.code, ArchiveErrorCode::UnsafePath) << Describe(error);
    EXPECT_EQ(report.filesWritten, 2u) << "written.txt and after.txt";
    EXPECT_EQ(report.keptExisting, Names{L"kept.txt"});
    EXPECT_EQ(report.skippedLinks, Names{L"link"});
    EXPECT_EQ(report.damaged, Names{L"damaged.txt"});
    EXPECT_EQ(report.stop.code, ArchiveErrorCode::UnsafePath);
    EXPECT_EQ(report.stop.message, error.message);
    EXPECT_EQ(report.stopItem, L"../escape.txt");
    EXPECT_TRUE(report.Stopped());
    EXPECT_TRUE(report.NeedsSummary());
    EXPECT_EQ(ReadFile(out / "kept.txt"), "old");
    EXPECT_EQ(FileTree(out), (std::vector<std::pair<std::string, std::string>>{
                                 {"after.txt", "data"}, {"kept.txt", "old"}, {"written.txt", "data"}}));
}

TEST_F(ExtractReportTest, EachOutcomeAlone) {
    WriteFile(dir / "src/a.txt", "a");
    WriteFile(dir / "src/b.txt", "b");
    Make7zz(dir / "src", "../plain.7z", {"a.txt", "b.txt"});
    MakeTarWithLinks(dir / "links.tar");
    MakeZipWithNames(dir / "unsafe.zip", {"first.txt", "a/../../up.txt", "last.txt"});
    const struct {
        const char* name;
        const char* archive;
        const char* existing;  // a file put in the destination first, or null
        std::uint64_t written;
        Names kept;
        Names links;
        ArchiveErrorCode stop;
        std::wstring stopItem;
        bool summary;
    } rows[] = {
        {"clean", "plain.7z", nullptr, 2, {}, {}, ArchiveErrorCode::None, L"", false},
        {"an existing file", "plain.7z", "b.txt", 1, {L"b.txt"}, {}, ArchiveErrorCode::None, L"", true},
        {"links", "links.tar", nullptr, 2, {}, {L"sym", L"hard", L"fifo"}, ArchiveErrorCode::None, L"", true},
        {"an unsafe path",
         "unsafe.zip",
         nullptr,
         1,
         {},
         {},
         ArchiveErrorCode::UnsafePath,
         L"a/../../up.txt",
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(out);
        if (row.existing) WriteFile(out / row.existing, "old");
        OpenOrFail(dir / row.archive);
        ExtractReport report;
        report.keptExisting = {L"left from before"};  // the report is emptied first
        const ArchiveError error = Extract(OverwriteMode::Skip, report);
        EXPECT_EQ(error.code, row.stop) << Describe(error);
        EXPECT_EQ(report.filesWritten, row.written);
        EXPECT_EQ(report.keptExisting, row.kept);
        EXPECT_EQ(report.skippedLinks, row.links);
        EXPECT_TRUE(report.damaged.empty());
        EXPECT_EQ(report.stop.code, row.stop);
        EXPECT_EQ(report.stopItem, row.stopItem);
        EXPECT_EQ(report.NeedsSummary(), row.summary);
    }
}

// Files kept at the user's answer count as kept; a cancel at the question ends without a summary,
// as every cancellation does, even with files kept before it.
TEST_F(ExtractReportTest, AnswersToTheOverwriteQuestion) {
    WriteFile(dir / "src/1.txt", "1");
    WriteFile(dir / "src/2.txt", "2");
    WriteFile(dir / "src/3.txt", "3");
    Make7zz(dir / "src", "../n.7z", {"1.txt", "2.txt", "3.txt"});
    OpenOrFail(dir / "n.7z");
    for (const char* name : {"1.txt", "2.txt", "3.txt"})
        WriteFile(out / name, "old");
    std::vector<OverwriteDecision> answers = {OverwriteDecision::Skip, OverwriteDecision::Rename,
                                              OverwriteDecision::SkipAll};
    callbacks.onOverwrite = [&](const std::filesystem::path&) {
        const OverwriteDecision answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    ExtractReport report;
    ASSERT_TRUE(Extract(OverwriteMode::Ask, report).Ok());
    EXPECT_EQ(report.keptExisting, (Names{L"1.txt", L"3.txt"}));
    EXPECT_EQ(report.filesWritten, 1u) << "2 (1).txt";

    answers = {OverwriteDecision::Skip, OverwriteDecision::Cancel};
    const ArchiveError cancelled = Extract(OverwriteMode::Ask, report);
    EXPECT_EQ(cancelled.code, ArchiveErrorCode::Cancelled);
    EXPECT_EQ(report.keptExisting, Names{L"1.txt"});
    EXPECT_FALSE(report.NeedsSummary());
}

// A CRC error does not stop the library: the items after it are written, the damaged one is named,
// and the stop is the data error at that item.
TEST_F(ExtractReportTest, ACrcErrorNamesItsItemAndTheRestIsWritten) {
    RunPython(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for name, data in (('a.txt', b'data'), ('bad.txt', b'DAMAGED-PAYLOAD'), ('c.txt', b'data')):\n"
        "        z.writestr(name, data)\n"
        "data = bytearray(open(sys.argv[1], 'rb').read())\n"
        "data[data.find(b'DAMAGED-PAYLOAD')] ^= 0x20\n"
        "open(sys.argv[1], 'wb').write(bytes(data))\n",
        {(dir / "crc.zip").string()});
    OpenOrFail(dir / "crc.zip");
    ExtractReport report;
    const ArchiveError error = Extract(OverwriteMode::Skip, report);
    EXPECT_EQ(error.code, ArchiveErrorCode::DataError) << Describe(error);
    EXPECT_EQ(report.filesWritten, 2u);
    EXPECT_EQ(report.damaged, Names{L"bad.txt"});
    EXPECT_EQ(report.stopItem, L"bad.txt");
    EXPECT_TRUE(report.NeedsSummary());
    EXPECT_FALSE(std::filesystem::exists(out / "bad.txt"));
}

}  // namespace
