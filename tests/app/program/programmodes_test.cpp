/*
 * Tests the command-line front end. It covers ParseProgramCommand's switch grammar and drives
 * RunSinglePurposeMode directly for quick zip, extraction from a volume set and the compress
 * dialog. One test runs the built PelkCompress binary in a child process under a file-size limit,
 * to see what a job ended by a signal leaves on disk. Each fixture test works in its own TempDir.
 */
#include "app/program/programmodes.h"

#include <signal.h>
#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/dialoganswers.h"
#include "tests/support/fixtures.h"
#include "tests/support/guitest.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

TEST(ProgramCommand, GrammarAndFallThrough) {
    // A program name is prepended so the listed arguments start at index 1, as in a real argument
    // list.
    const auto parse = [](QStringList arguments) {
        arguments.prepend(QStringLiteral("PelkCompress"));
        return ParseProgramCommand(arguments);
    };
    EXPECT_EQ(parse({"--compress-zip", "a", "b"}).mode, ProgramMode::CompressZip);
    EXPECT_EQ(parse({"--compress-zip", "a", "b"}).paths, (QStringList{"a", "b"}));
    EXPECT_EQ(parse({"--compress-dialog"}).mode, ProgramMode::CompressDialog) << "needs no path";
    // An extract switch takes exactly one path, and anything after it is dropped.
    EXPECT_EQ(parse({"--extract-here", "x.7z", "ignored"}).paths, QStringList{"x.7z"});
    // A switch missing its required path falls through to the main window, which then treats the
    // switch text as a path to open.
    const ProgramCommand missing = parse({"--extract-here"});
    EXPECT_EQ(missing.mode, ProgramMode::MainWindow);
    EXPECT_EQ(missing.openPath, QStringLiteral("--extract-here")) << "the switch text is opened as a path";
    // An empty path counts as missing.
    EXPECT_EQ(parse({"--extract-folder", ""}).mode, ProgramMode::MainWindow);
    EXPECT_EQ(parse({"--COMPRESS-ZIP", "a"}).mode, ProgramMode::MainWindow) << "switches are case-sensitive";
    EXPECT_EQ(parse({}).openPath, QString());
}

class ProgramModesTest : public ::testing::Test {
protected:
    // Builds the ProgramCommand by hand, skipping parsing, and returns the mode's exit code.
    int Run(ProgramMode mode, const std::vector<std::filesystem::path>& paths) {
        ProgramCommand command;
        command.mode = mode;
        for (const auto& path : paths)
            command.paths.append(Q(path));
        return RunSinglePurposeMode(command);
    }
    TempDir dir;
};

TEST_F(ProgramModesTest, QuickZipNamesTheArchiveAfterTheSelection) {
    WriteFile(dir / "a/report.txt", "report");
    // The older report.zip is plain text, so the later 7zz integrity test passing proves a real
    // archive was written over it.
    WriteFile(dir / "a/report.zip", "an older file of that name");
    EXPECT_EQ(Run(ProgramMode::CompressZip, {dir / "a/report.txt"}), 0);
    RunOrFail({"7zz", "t", "-bd", (dir / "a/report.zip").string()});
}

TEST_F(ProgramModesTest, ExtractModesFromAnyVolumeOfASet) {
    WriteFile(dir / "src/中文.bin", RandomBytes(6000, 2));
    // Volumes of 2000 bytes with no compression split the 6000 random bytes into four files,
    // set.7z.001 to .004. They land in dir because the archive path is relative to src.
    Make7zz(dir / "src", "../set.7z", {"中文.bin"}, {"-v2000b", "-mx0"});
    // Started from the second volume, extraction still names the folder after the set, without the
    // volume number.
    EXPECT_EQ(Run(ProgramMode::ExtractFolder, {dir / "set.7z.002"}), 0);
    EXPECT_EQ(ReadFile(dir / "set/中文.bin"), ReadFile(dir / "src/中文.bin"))
        << "into a folder named after the set";
    std::filesystem::create_directories(dir / "here");
    // All four volumes move together, so extracting from .003 depends only on finding its siblings
    // beside it.
    for (const char* volume : {"set.7z.001", "set.7z.002", "set.7z.003", "set.7z.004"})
        std::filesystem::rename(dir / volume, dir / "here" / volume);
    EXPECT_EQ(Run(ProgramMode::ExtractHere, {dir / "here/set.7z.003"}), 0);
    EXPECT_EQ(ReadFile(dir / "here/中文.bin"), ReadFile(dir / "src/中文.bin"));
}

TEST_F(ProgramModesTest, CompressDialogRefusesAMissingSource) {
    WriteFile(dir / "a.txt", "a");
    MessageBoxRecorder boxes;
    // The exit code stays 0 even with a source missing; the refusal shows only as the one message
    // box.
    EXPECT_EQ(Run(ProgramMode::CompressDialog, {dir / "a.txt", dir / "missing.txt"}), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"选择的文件或文件夹不存在。");
    EXPECT_EQ(boxes.Boxes()[0].caption, L"Pelk压缩");
    // An empty selection opens nothing, so the box count does not grow.
    EXPECT_EQ(Run(ProgramMode::CompressDialog, {}), 0) << "nothing selected: nothing shown";
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// Fault: the program ended by a signal while compressing left NAME.pelktmp.PID behind. A file-size
// limit ends it by SIGXFSZ at a known point of the job.
TEST_F(ProgramModesTest, QuickZipEndedBySignalLeavesNoTemporaryArchive) {
    WriteFile(dir / "a/big.bin", RandomBytes(2'000'000, 3));
    // The Python wrapper restores SIGXFSZ's default action, turns off core files and caps written
    // files at 1 MiB. It then execs the program, so these limits carry over to it.
    const auto result = RunProcess({"python3", "-c",
                                    "import os, resource, signal, sys\n"
                                    "os.environ['QT_QPA_PLATFORM'] = 'offscreen'\n"
                                    "signal.signal(signal.SIGXFSZ, signal.SIG_DFL)\n"
                                    "resource.setrlimit(resource.RLIMIT_CORE, (0, 0))\n"
                                    "resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))\n"
                                    "os.execv(sys.argv[1], sys.argv[1:])\n",
                                    (BinaryFolder() / "PelkCompress").string(), "--compress-zip",
                                    (dir / "a/big.bin").string()});
    // The expected code encodes death by SIGXFSZ as 128 plus the signal number.
    EXPECT_EQ(result.exitCode, 128 + SIGXFSZ) << result.err;
    std::vector<std::string> names;
    // Only the source may remain in a/: no partial archive and no temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "a"))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"big.bin"});
}

}  // namespace
