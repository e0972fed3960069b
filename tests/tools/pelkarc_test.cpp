// pelkarc as scripts use it: its output lines, exit status and error line.
#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;

// Puts the pelkarc path from BinaryFolder in front of the arguments and runs it with `input` on
// standard input, no working directory and no deadline.
ProcessResult Pelkarc(std::vector<std::string> arguments, const std::string& input = {}) {
    arguments.insert(arguments.begin(), (BinaryFolder() / "pelkarc").string());
    return RunProcess(arguments, input);
}

// Skips trailing newlines, then takes the text after the last newline before them: "a\nb\n\n"
// gives end 2 and start 1, so "b". Text without a newline is returned whole, and empty text gives
// "".
std::string LastLine(const std::string& text) {
    const auto end = text.find_last_not_of('\n');
    const auto start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(Pelkarc, ListsOneTabSeparatedLinePerItem) {
    TempDir dir;
    WriteFile(dir / "文件.txt", "hello");
    // -mx0 stores the file, so the size and packed size are both 5 and the method reads Store.
    Make7zz(dir.Path(), "a.zip", {"文件.txt"}, {"-mx0"});
    const auto result = Pelkarc({"list", (dir / "a.zip").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // A line starts with the fields index, path, size and packed size, each followed by a tab.
    EXPECT_TRUE(result.out.starts_with("0\t文件.txt\t5\t5\t")) << result.out;
    // The CRC field is searched for anywhere in the line, so only its eight upper-case hex digits
    // are pinned, not its position.
    EXPECT_NE(result.out.find("\t3610A686\t"), std::string::npos) << "CRC as eight hex digits";
    EXPECT_TRUE(result.out.ends_with("\tStore\tf\t0\n")) << result.out;
}

TEST(Pelkarc, FormatsNameTheDecoderOfEachFormat) {
    const auto result = Pelkarc({"formats"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // A newline is put before the output so a pattern that starts with "\n" also matches the first
    // line.
    for (const char* line : {"\nRar\trar r00\tr\tlibarchive\n", "\nRar5\trar r00\tr\tlibarchive\n",
                             "\tr\tengine\n", "\trw\tengine\n"})
        EXPECT_NE(("\n" + result.out).find(line), std::string::npos) << line << " in\n" << result.out;
}

// A damaged archive listed with exit code 0 and no word about the damage.
TEST(Pelkarc, ListPrintsWhatIsWrongWithTheArchiveAsNotices) {
    TempDir dir;
    WriteFile(dir / "a.txt", "a");
    RunOrFail({"tar", "cf", "whole.tar", "a.txt"}, dir.Path());
    // The first 1024 bytes keep the tar header and data block of a.txt but drop everything after
    // them, so the archive ends early.
    WriteFile(dir / "cut.tar", ReadFile(dir / "whole.tar").substr(0, 1024));
    Make7zz(dir.Path(), "a.zip", {"a.txt"});
    // Random bytes after a whole zip give the trailing-data notice instead of an error.
    WriteFile(dir / "tail.zip", ReadFile(dir / "a.zip") + RandomBytes(1000, 41));
    const auto cut = Pelkarc({"list", (dir / "cut.tar").string()});
    EXPECT_EQ(cut.exitCode, 0) << cut.err;
    EXPECT_TRUE(cut.out.starts_with("0\ta.txt\t1\t")) << "what could be read is listed: " << cut.out;
    EXPECT_EQ(cut.err, "notice: Unexpected end of archive\n");
    const auto tail = Pelkarc({"list", (dir / "tail.zip").string()});
    EXPECT_EQ(tail.exitCode, 0) << tail.err;
    EXPECT_EQ(tail.err, "notice: There are data after the end of archive\n");
    // The same damage that list only reports as a notice makes test fail with exit code 9.
    const auto test = Pelkarc({"test", (dir / "cut.tar").string()});
    EXPECT_EQ(test.exitCode, 9);
    EXPECT_EQ(LastLine(test.err), "error 9 0x00000000: Unexpected end of archive");
}

TEST(Pelkarc, FailuresExitWithTheCodeAndEndWithTheErrorLine) {
    TempDir dir;
    const auto missing = Pelkarc({"list", (dir / "missing.7z").string()});
    EXPECT_EQ(missing.exitCode, 5);
    EXPECT_EQ(LastLine(missing.err), "error 5 0x00000000: Archive does not exist");
    // "sometimes" is no overwrite mode, so the run is a usage error; only the start of the message
    // is checked.
    const auto usage = Pelkarc({"extract", "-o", "sometimes"});
    EXPECT_EQ(usage.exitCode, 4);
    EXPECT_TRUE(LastLine(usage.err).starts_with("error 4 0x00000000: ")) << usage.err;

    MakeZipWithNames(dir / "h.zip", {"../escape.txt"});
    const auto unsafe = Pelkarc({"extract", (dir / "h.zip").string(), (dir / "out").string()});
    EXPECT_EQ(unsafe.exitCode, 10);
    EXPECT_EQ(LastLine(unsafe.err), "error 10 0x00000000: Blocked unsafe archive path: ../escape.txt");
}

// Files kept, links skipped and damaged items were left out without a word at the end (a link only
// got a notice): a summary line says how many, and where the extraction stopped, before the error
// line; a clean extraction prints none.
TEST(Pelkarc, ExtractSaysWhatItLeftOutInOneSummaryLine) {
    TempDir dir;
    MakeZipOfEveryOutcome(dir / "every.zip");
    // This file already exists, so with "-o skip" it becomes the one existing file kept.
    WriteFile(dir / "out/kept.txt", "old");
    const auto every =
        Pelkarc({"extract", (dir / "every.zip").string(), (dir / "out").string(), "-o", "skip"});
    EXPECT_EQ(every.exitCode, 10);
    const std::string summary =
        "summary: 2 files written, 1 existing file kept, 1 link skipped, 1 damaged item, stopped at "
        "../escape.txt (unsafe path)\n";
    // The summary must come directly before the error line, not just anywhere in standard error.
    EXPECT_NE(every.err.find(summary + "error 10 "), std::string::npos) << every.err;

    WriteFile(dir / "src/a.txt", "a");
    Make7zz(dir / "src", "../a.7z", {"a.txt"});
    // Extracting into the source folder meets a.txt already there; a kept file still exits 0 but
    // prints a summary.
    const auto kept = Pelkarc({"extract", (dir / "a.7z").string(), (dir / "src").string(), "-o", "skip"});
    EXPECT_EQ(kept.exitCode, 0);
    EXPECT_EQ(LastLine(kept.err), "summary: 0 files written, 1 existing file kept");
    const auto clean = Pelkarc({"extract", (dir / "a.7z").string(), (dir / "clean").string()});
    EXPECT_EQ(clean.exitCode, 0);
    // A clean extraction writes nothing at all to standard error.
    EXPECT_EQ(clean.err, "");
}

// A numbered set with a volume missing failed as "not an archive": the missing volumes are named.
TEST(Pelkarc, AVolumeSetWithAGapNamesTheMissingVolume) {
    TempDir dir;
    WriteFile(dir / "big.bin", RandomBytes(5000, 3));
    // Three volumes of 1500 bytes hold 4500 bytes, less than the 5000 stored bytes plus headers,
    // so the set has four volumes; removing .003 leaves a gap inside it.
    Make7zz(dir.Path(), "photos.7z", {"big.bin"}, {"-v1500b", "-mx0"});
    std::filesystem::remove(dir / "photos.7z.003");
    const auto listed = Pelkarc({"list", (dir / "photos.7z.001").string()});
    EXPECT_EQ(listed.exitCode, 5);
    EXPECT_EQ(LastLine(listed.err),
              "error 5 0x00000002: Missing volume: photos.7z.003 (the set has 4 volumes)");
}

// "create" wrote a ZIP archive for "backup.7Z": only a lower-case ".7z" chose 7z.
TEST(Pelkarc, CreateTakesTheFormatFromTheNameInAnyLetterCase) {
    const std::string sevenZipStart("7z\xBC\xAF\x27\x1C", 6);
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string start;
    } rows[] = {
        {"a.7z", {}, sevenZipStart},
        {"b.7Z", {}, sevenZipStart},
        {"c.zip", {}, "PK"},
        {"d.ZIP", {}, "PK"},
        {"e.bin", {}, "PK"},  // any other name: ZIP
        {"f.zip", {"-t", "7z"}, sevenZipStart},
    };
    TempDir dir;
    WriteFile(dir / "a.txt", "a");
    // Each row creates a fresh archive from a.txt and checks only its first bytes: the name's
    // extension, in any case, picks the format unless "-t" names one.
    for (const auto& row : rows) {
        std::vector<std::string> arguments = {"create", (dir / row.name).string(), (dir / "a.txt").string()};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        const auto result = Pelkarc(arguments);
        ASSERT_EQ(result.exitCode, 0) << row.name << ": " << result.err;
        EXPECT_TRUE(ReadFile(dir / row.name).starts_with(row.start)) << row.name;
    }
}

TEST(Pelkarc, AskReadsOneAnswerPerQuestion) {
    TempDir dir;
    for (const char* name : {"1.txt", "2.txt"})
        WriteFile(dir / "src" / name, "new");
    Make7zz(dir / "src", "../n.7z", {"1.txt", "2.txt"});
    for (const char* name : {"1.txt", "2.txt"})
        WriteFile(dir / "out" / name, "old");
    const auto answered =
        Pelkarc({"extract", (dir / "n.7z").string(), (dir / "out").string(), "-o", "ask"}, "skip\nrename\n");
    EXPECT_EQ(answered.exitCode, 0) << answered.err;
    EXPECT_EQ(FileTree(dir / "out"), (std::vector<std::pair<std::string, std::string>>{
                                         {"1.txt", "old"}, {"2 (1).txt", "new"}, {"2.txt", "old"}}));
    // No overwrite option is given and both files exist; with empty standard input, the run must
    // end with 11 rather than wait.
    const auto ended = Pelkarc({"extract", (dir / "n.7z").string(), (dir / "out").string()}, "");
    EXPECT_EQ(ended.exitCode, 11) << "the end of input cancels";
}

}  // namespace
