/*
 * Checks what the context-menu handler starts when a command is invoked. It loads the handler
 * through ShellExtensionHost for a selection and reads back what the recorder program wrote. Most
 * tests point AppPath at the recorder, build a menu with BuiltMenu, invoke by index or by verb,
 * then compare the recorded arguments and working folder. One record file is shared per test, so a
 * test that invokes more than once deletes it first. One optional test runs the real main program
 * and watches /proc for its process to end.
 */
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/shell/shellregistration.h"
#include "platform/text/utf.h"
#include "tests/shellext/shelltestsupport.h"

namespace {

using namespace ShellTest;
using Strings = std::vector<std::string>;

class Invoke : public ShellFixture {};

// Names that a command line could split, quote or read as options must each arrive as exactly one
// unchanged argument after the switch of the second add command.
TEST_F(Invoke, StartsTheProgramWithOnePathPerArgument) {
    UseRecorder();
    const char* names[] = {"with blank.txt", "quote\"d.txt",  "-reverse",
                           "--extract-here", "new\nline.txt", "中文 名.txt"};
    std::vector<std::filesystem::path> selection;
    Strings expected = {"--compress-zip"};
    for (const char* name : names) {
        PelkTest::WriteFile(dir / name, name);
        selection.push_back(dir / name);
        expected.push_back((dir / name).native());
    }
    BuiltMenu menu(selection);
    // A selection without an archive yields two items, so index 1 is the last of them.
    ASSERT_EQ(menu.built, 2);
    ASSERT_EQ(menu.host.InvokeByIndex(1), S_OK);
    const Record record = WaitForRecord();
    EXPECT_EQ(record.arguments, expected);
    EXPECT_EQ(record.workingFolder, dir.Path().native()) << "the first item's folder";
}

// On an archive the four items map in order to no switch and then the three extract switches. The
// archive's name starts with a dash and holds quotes, to prove it is never taken as an option.
TEST_F(Invoke, EachArchiveCommandPassesItsSwitch) {
    UseRecorder();
    PelkTest::WriteFile(dir / "-dash \"q\".zip", "x");
    const std::string archive = (dir / "-dash \"q\".zip").native();
    const Strings rows[] = {
        {archive}, {"--extract-dialog", archive}, {"--extract-here", archive}, {"--extract-folder", archive}};
    for (UINT index = 0; index < 4; ++index) {
        // Without this the wait would return the previous index's record at once.
        std::filesystem::remove(recordings / "record");
        BuiltMenu menu({dir / "-dash \"q\".zip"});
        ASSERT_EQ(menu.host.InvokeByIndex(index), S_OK) << index;
        EXPECT_EQ(WaitForRecord().arguments, rows[index]) << index;
    }
}

// A relative selection must be resolved against the folder that is current at Initialize time. The
// folder is restored before invoking, so a path resolved later would point elsewhere.
TEST_F(Invoke, SelectionPathsAreMadeAbsolute) {
    UseRecorder();
    PelkTest::WriteFile(dir / "-reverse.txt", "x");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    BuiltMenu menu({"-reverse.txt"});
    std::filesystem::current_path(previous);
    ASSERT_EQ(menu.host.InvokeByIndex(0), S_OK);
    EXPECT_EQ(WaitForRecord().arguments, (Strings{"--compress-dialog", (dir / "-reverse.txt").native()}))
        << "the toolkit would take a bare -reverse for its own option";
}

// Verb text is compared without regard to case, in both narrow and wide form, but only against the
// verbs of the menu this selection produced.
TEST_F(Invoke, VerbsMatchWithoutCaseInTheirOwnModeOnly) {
    UseRecorder();
    PelkTest::WriteFile(dir / "a.zip", "x");
    PelkTest::WriteFile(dir / "b.txt", "x");
    BuiltMenu archive({dir / "a.zip"});
    EXPECT_EQ(archive.host.InvokeByVerb("pelkcompressEXTRACThere"), S_OK);
    EXPECT_EQ(WaitForRecord().arguments, (Strings{"--extract-here", (dir / "a.zip").native()}));
    std::filesystem::remove(recordings / "record");
    EXPECT_EQ(archive.host.InvokeByWideVerb(L"PELKCOMPRESSEXTRACTFOLDER"), S_OK);
    EXPECT_EQ(WaitForRecord().arguments, (Strings{"--extract-folder", (dir / "a.zip").native()}));
    EXPECT_EQ(archive.host.InvokeByVerb("PelkCompressAddZip"), E_INVALIDARG);

    BuiltMenu add({dir / "b.txt"});
    EXPECT_EQ(add.host.InvokeByVerb("pelkcompressextracthere"), E_INVALIDARG);
    EXPECT_EQ(add.host.InvokeByWideVerb(L"PelkCompressExtractHere"), E_INVALIDARG);
    EXPECT_EQ(add.host.InvokeByIndex(2), E_INVALIDARG) << "past the two add commands";

    // A wide verb given as an index is never read as text.
    std::filesystem::remove(recordings / "record");
    // lpVerbW holds index 1 rather than a string pointer, so the handler must treat it as an index
    // before reading it, and must ignore the unmatched narrow text.
    CMINVOKECOMMANDINFOEX info{};
    info.cbSize = sizeof info;
    info.fMask = CMIC_MASK_UNICODE;
    info.lpVerb = "no such verb";
    info.lpVerbW = MakeIntResourceW(1);
    EXPECT_EQ(add.host.ContextMenu()->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&info)), S_OK);
    EXPECT_EQ(WaitForRecord().arguments.front(), "--compress-zip");
    // A null info pointer must be rejected before any field is read.
    EXPECT_EQ(add.host.ContextMenu()->InvokeCommand(nullptr), E_INVALIDARG);
}

// Calling Initialize again on a menu that is already built must drop the old items. Both invoke
// and GetCommandString then fail until QueryContextMenu runs again, and nothing is started.
TEST_F(Invoke, ANewSelectionForgetsTheOldMenu) {
    UseRecorder();
    PelkTest::WriteFile(dir / "a.zip", "x");
    BuiltMenu menu({dir / "a.zip"});
    ASSERT_EQ(menu.host.Initialize({(dir / "a.zip").wstring()}), S_OK);
    EXPECT_EQ(menu.host.InvokeByIndex(0), E_INVALIDARG) << "no command before the new menu is built";
    char verb[32];
    EXPECT_EQ(menu.host.ContextMenu()->GetCommandString(0, GCS_VERBA, nullptr, verb, 32), E_INVALIDARG);
    EXPECT_FALSE(HasRecord());
}

// No recorder here. AppPath first names a file that does not exist, then one written without
// execute permission, and each start failure must come back as the expected HRESULT. Index 2 is
// extract-here on an archive.
TEST_F(Invoke, StartFailuresAreWin32Errors) {
    PelkTest::WriteFile(dir / "a.zip", "x");
    SetAppPath((dir / "missing" / "PelkCompress").wstring());
    BuiltMenu missing({dir / "a.zip"});
    // Comparing hex text makes a mismatch print both codes readably.
    EXPECT_EQ(Hex(missing.host.InvokeByIndex(2)), "0x80070002");
    PelkTest::WriteFile(dir / "not-executable", "x");
    SetAppPath((dir / "not-executable").wstring());
    BuiltMenu denied({dir / "a.zip"});
    EXPECT_EQ(Hex(denied.host.InvokeByIndex(2)), "0x80070005");
}

// With no usable AppPath, the program beside the library runs: a copy of the library next to a
// recorder named like the main program shows which one starts.
TEST_F(Invoke, WithoutAnAbsoluteAppPathTheProgramBesideTheLibraryRuns) {
    // A fresh folder holds the only copy of the library used here, so the program beside it can
    // only be this folder's PelkCompress, which is the recorder.
    PelkTest::TempDir install;
    std::filesystem::copy_file(HandlerLibrary(), install / "PelkCompressShellExt.so");
    std::filesystem::copy_file(RecorderProgram(), install / "PelkCompress");
    SetAppPath(L"PelkCompress");  // relative: would depend on the file manager's folder
    PelkTest::WriteFile(dir / "a.zip", "x");
    Platform::ShellExtensionHost host;
    ASSERT_EQ(host.Load(install / "PelkCompressShellExt.so", Platform::ShellRegistration::kHandlerClsid),
              S_OK);
    ASSERT_EQ(host.Initialize({(dir / "a.zip").wstring()}), S_OK);
    // An archive selection gives four items, and index 0 passes just the path.
    ASSERT_EQ(host.QueryContextMenu(), 4);
    ASSERT_EQ(host.InvokeByIndex(0), S_OK);
    EXPECT_EQ(WaitForRecord().arguments, (Strings{(dir / "a.zip").native()}));
}

#ifdef PELK_TEST_MAIN_PROGRAM
// Processes of `program` whose working folder is `folder`.
std::vector<pid_t> ProgramsIn(const std::filesystem::path& program, const std::filesystem::path& folder) {
    std::vector<pid_t> pids;
    // Only all-digit names under /proc are processes.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        // The second read resets error, but an unreadable exe link leaves exe empty, and an empty
        // path cannot equal the canonical program path.
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", error);
        const auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", error);
        if (!error && exe == program && cwd == folder) pids.push_back(std::stoi(name));
    }
    return pids;
}

TEST_F(Invoke, TheRealProgramExtractsHere) {
    PelkTest::ScopedEnvironmentVariable offscreen("QT_QPA_PLATFORM", "offscreen");
    // Made canonical so that it compares equal to the resolved exe link in /proc.
    const auto program = std::filesystem::canonical(PelkTest::BinaryFolder() / "PelkCompress");
    SetAppPath(program.wstring());
    PelkTest::WriteFile(dir / "source/inside.txt", "extracted by the main program");
    PelkTest::RunOrFail({(PelkTest::BinaryFolder() / "pelkarc").native(), "create",
                         (dir / "real.zip").native(), (dir / "source/inside.txt").native()});
    BuiltMenu menu({dir / "real.zip"});
    ASSERT_EQ(menu.host.InvokeByVerb("PelkCompressExtractHere"), S_OK);
    // Waits up to 60 seconds until the extracted file exists and no program process is left in the
    // folder; yield lets other threads run while polling.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           (!std::filesystem::exists(dir / "inside.txt") || !ProgramsIn(program, dir.Path()).empty()))
        std::this_thread::yield();
    // Any process still there is reported and killed so that it does not outlive the test.
    for (pid_t pid : ProgramsIn(program, dir.Path())) {
        ADD_FAILURE() << "the main program did not end";
        ::kill(pid, SIGKILL);
    }
    EXPECT_EQ(PelkTest::ReadFile(dir / "inside.txt"), "extracted by the main program");
}
#endif

}  // namespace
