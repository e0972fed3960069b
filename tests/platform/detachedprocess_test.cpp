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
    // The program lists its arguments, its folder and its open descriptors, then renames its
    // output into place.
    const std::string script =
        "printf '%s|' \"$@\" > out.tmp; pwd >> out.tmp; ls /proc/$$/fd | sort -n | tr '\\n' ' ' >> out.tmp;"
        " mv out.tmp out";
    const int inherited = ::open("/dev/null", O_RDONLY);  // not close-on-exec: must not reach it
    const DWORD error =
        StartDetachedProcess("/bin/sh", {"-c", script, "sh", "a b", "\"q\"", "-x", "l\nf"}, dir.Path());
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
