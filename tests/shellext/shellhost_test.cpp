/*
 * Runs the PelkShellHost command-line tool as a separate process and checks its printed output and
 * exit codes. Each step of loading the handler prints its name and HRESULT, followed by one
 * tab-separated row per menu item: index, verb, text and help text. The tool can load a library
 * named with --library or find the handler through the registry. It can also register and
 * unregister the handler, and invoke by index or by wide verb.
 */
#include <gtest/gtest.h>

#include "tests/shellext/shelltestsupport.h"

namespace {

using namespace ShellTest;

class ShellHostCommand : public ShellFixture {
protected:
    static std::string Host() { return (PelkTest::BinaryFolder() / "PelkShellHost").native(); }
};

TEST_F(ShellHostCommand, PrintsAnswersAndItemsForScripts) {
    PelkTest::WriteFile(dir / "tab\there.zip", "x");
    const auto run = PelkTest::RunProcess(
        {Host(), "--library", HandlerLibrary().native(), (dir / "tab\there.zip").native()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "DllGetClassObject: 0x00000000\n"
              "CreateInstance: 0x00000000\n"
              "Initialize: 0x00000000\n"
              "QueryContextMenu: 0x00000004\n"
              "0\tPelkCompressArchiveOpen\t用Pelk压缩打开(Q)\t用Pelk压缩打开压缩包\n"
              "1\tPelkCompressExtractDialog\t解压到(F)...\t选择目标位置并解压\n"
              "2\tPelkCompressExtractHere\t解压到当前文件夹(X)\t解压到当前文件夹\n"
              "3\tPelkCompressExtractFolder\t解压到 \"tab\\there\\\\\" (E)\t解压到同名文件夹\n"
              "DllCanUnloadNow: 0x00000000\n")
        << "one line per item; a tab in a name is escaped, as is the label's backslash";
}

TEST_F(ShellHostCommand, FindsTheHandlerThroughTheRegistry) {
    UseRecorder();
    PelkTest::WriteFile(dir / "a.txt", "x");
    auto run = PelkTest::RunProcess({Host(), (dir / "a.txt").native()});
    // With nothing registered, loading fails, and the tool prints only the Load result and exits
    // with 1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "Load: 0x80040154\n") << "nothing registered: class not registered";
    ASSERT_EQ(PelkTest::RunProcess({Host(), "--register", HandlerLibrary().native()}).out,
              "DllRegisterServer: 0x00000000\n");
    // --verbw sends a lower-case verb in wide form, which must still match the add-dialog command.
    run = PelkTest::RunProcess({Host(), "--verbw", "pelkcompressadd", (dir / "a.txt").native()});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\nInvokeCommand: 0x00000000\n"), std::string::npos) << run.out;
    EXPECT_EQ(WaitForRecord().arguments,
              (std::vector<std::string>{"--compress-dialog", (dir / "a.txt").native()}));
    // Index 7 lies past the two add items, so the invoke fails and the exit code is 1.
    run = PelkTest::RunProcess({Host(), "--invoke", "7", (dir / "a.txt").native()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("\nInvokeCommand: 0x80070057\n"), std::string::npos) << run.out;
    EXPECT_EQ(PelkTest::RunProcess({Host(), "--unregister", HandlerLibrary().native()}).out,
              "DllUnregisterServer: 0x00000000\n");
    EXPECT_EQ(PelkTest::RunProcess({Host(), (dir / "a.txt").native()}).out, "Load: 0x80040154\n");
    EXPECT_EQ(PelkTest::RunProcess({Host()}).exitCode, 2) << "no selection";
}

// The deliverables a file manager loads stand on their own: no toolkit, and the handler shows
// nothing but its four entry points.
TEST(ShellDeliverables, LinkNoToolkitAndExportOnlyTheEntryPoints) {
    // readelf -d lists the needed libraries, and no entry may mention Qt.
    for (const char* file : {"PelkCompressShellExt.so", "PelkShellHost", "PelkShellHost.so"}) {
        const auto dynamic =
            PelkTest::RunProcess({"readelf", "-d", (PelkTest::BinaryFolder() / file).native()});
        ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err;
        EXPECT_EQ(dynamic.out.find("Qt"), std::string::npos) << file << "\n" << dynamic.out;
    }
    const auto symbols = PelkTest::RunProcess({"nm", "-D", "--defined-only", HandlerLibrary().native()});
    ASSERT_EQ(symbols.exitCode, 0) << symbols.err;
    std::vector<std::string> names;
    // Each full line of nm output ends in the symbol's name after the last space. nm sorts by
    // name, so the four exports compare in alphabetical order.
    for (size_t start = 0, end; (end = symbols.out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = symbols.out.substr(start, end - start);
        names.push_back(line.substr(line.rfind(' ') + 1));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                               "DllUnregisterServer"}));
}

}  // namespace
