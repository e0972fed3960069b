/*
 * Tests the process listing read from a /proc-style folder: each process is named by the file name
 * of its exe link, and the kernel's short name is used only when it cannot have been cut. A real
 * child checks the first source, a fake root checks each source on its own.
 */
#include "platform/system/processlist.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

// Gives nullopt both when the listing fails and when pid is not in it.
std::optional<std::string> NameOf(pid_t pid, const std::filesystem::path& root = "/proc") {
    const auto processes = Platform::ListProcesses(root);
    if (!processes) return std::nullopt;
    const auto found =
        std::find_if(processes->begin(), processes->end(), [&](const auto& p) { return p.pid == pid; });
    return found == processes->end() ? std::nullopt : std::optional(found->executableName);
}

TEST(ProcessList, RealProcessIsListedUnderItsWholeExecutableName) {
    // The kernel's short name of this program is cut to 15 bytes; the listed name is not.
    PelkTest::TempDir folder;
    // PelkCompressLongName has 20 characters, more than the 15 a short name keeps.
    const auto program = folder / "PelkCompressLongName";
    std::filesystem::copy_file("/bin/sleep", program);
    // The child runs the copy of sleep for 600 seconds; if exec fails it leaves with 127.
    pid_t child = ::fork();
    if (child == 0) {
        ::execl(program.c_str(), program.c_str(), "600", nullptr);
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    std::optional<std::string> name;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Until exec has run, the child still lists under this test's name, so the test polls until
    // the new name shows or the deadline passes, then kills and reaps the child before checking.
    while ((name = NameOf(child)) != std::optional<std::string>("PelkCompressLongName") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(name, std::optional<std::string>("PelkCompressLongName"));
    EXPECT_EQ(NameOf(::getpid()), std::filesystem::read_symlink("/proc/self/exe").filename().string());
}

TEST(ProcessList, ShortNameStandsInOnlyWhenItIsWhole) {
    PelkTest::TempDir root;
    const auto add = [&](const char* pid) {
        std::filesystem::create_directory(root / pid);
        return root / pid;
    };
    // The link need not point at an existing file; its target, with the removed-file mark
    // stripped, gives both the name and the path.
    std::filesystem::create_symlink("/usr/lib/x/PelkCompress (deleted)", add("10") / "exe");
    // A 12-character short name is shorter than the cut, so it is whole and is used, without its
    // newline.
    PelkTest::WriteFile(add("11") / "comm", "PelkCompress\n");
    PelkTest::WriteFile(add("12") / "comm", "PelkCompressUpd\n");  // cut: could be any longer name
    // 13 has neither an exe link nor a short name, and self is not a number, so neither is listed.
    add("13");
    add("self");
    const auto processes = Platform::ListProcesses(root.Path());
    ASSERT_TRUE(processes);
    // The whole path of the executable comes with the name, without the mark of a removed file.
    for (const auto& process : *processes) {
        EXPECT_EQ(process.executablePath, process.pid == 10 ? std::filesystem::path("/usr/lib/x/PelkCompress")
                                                            : std::filesystem::path())
            << process.pid;
    }
    std::vector<std::pair<pid_t, std::string>> listed;
    for (const auto& process : *processes)
        listed.emplace_back(process.pid, process.executableName);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed,
              (std::vector<std::pair<pid_t, std::string>>{{10, "PelkCompress"}, {11, "PelkCompress"}}));
    // A missing root is a failure, not an empty list.
    EXPECT_FALSE(Platform::ListProcesses(root / "missing"));
}

}  // namespace
