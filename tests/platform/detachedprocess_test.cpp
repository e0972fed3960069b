#include "platform/system/detachedprocess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using namespace Platform;

// Waits for a file the started program writes last.
std::string WaitForFile(const std::filesystem::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return std::filesystem::exists(file) ? PelkTest::ReadFile(file) : "<nothing written>";
}

TEST(DetachedProcess, RunsTheArgumentVectorInTheFolder) {
    PelkTest::TempDir dir;
    // The program writes its arguments, its folder and its open descriptors, then renames its
    // output into place. It probes the descriptors without opening any itself: a shell listing
    // /proc would see those it holds while it sets up a pipeline or a redirection.
    const std::string program =
        "import os, sys\n"
        "fds = []\n"
        "for fd in range(256):\n"
        "    try:\n"
        "        os.fstat(fd)\n"
        "        fds.append(str(fd) + ' ')\n"
        "    except OSError:\n"
        "        pass\n"
        "with open('out.tmp', 'w') as out:\n"
        "    out.write('|'.join(sys.argv[1:]) + '|' + os.getcwd() + '\\n' + ''.join(fds))\n"
        "os.rename('out.tmp', 'out')\n";
    const int inherited = ::open("/dev/null", O_RDONLY);  // not close-on-exec: must not reach it
    const DWORD error =
        StartDetachedProcess("/usr/bin/python3", {"-c", program, "a b", "\"q\"", "-x", "l\nf"}, dir.Path());
    ::close(inherited);
    ASSERT_EQ(error, ERROR_SUCCESS);
    EXPECT_EQ(WaitForFile(dir / "out"), "a b|\"q\"|-x|l\nf|" + dir.Path().native() + "\n0 1 2 ")
        << "standard descriptors only";
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "no child left to reap";
}

TEST(DetachedProcess, ReportsWhyItCouldNotStart) {
    PelkTest::TempDir dir;
    PelkTest::WriteFile(dir / "plain", "not a program");
    const struct {
        const char* name;
        std::filesystem::path program;
        std::filesystem::path folder;
        DWORD error;
    } rows[] = {
        {"missing program", dir / "missing", {}, ERROR_FILE_NOT_FOUND},
        {"file that may not run", dir / "plain", {}, ERROR_ACCESS_DENIED},
        {"missing folder", "/bin/true", dir / "gone", ERROR_FILE_NOT_FOUND},
        {"folder as program", dir.Path(), {}, ERROR_ACCESS_DENIED},
    };
    for (const auto& row : rows)
        EXPECT_EQ(StartDetachedProcess(row.program, {}, row.folder), row.error) << row.name;
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "no child left to reap";
}

}  // namespace
