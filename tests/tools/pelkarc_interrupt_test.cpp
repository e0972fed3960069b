// pelkarc ended by a signal while it writes an archive: its temporary output goes with it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

extern char** environ;

namespace {

using namespace PelkTest;

// A pelkarc run that cannot finish on its own: its standard error is a pipe of one page that
// nobody reads, so its progress lines fill the pipe and the run waits inside the update, with
// its temporary output open, until the test ends it.
class StalledRun {
public:
    explicit StalledRun(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), (BinaryFolder() / "pelkarc").string());
        arguments.push_back("--progress");
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        ::fcntl(pipe[1], F_SETPIPE_SZ, 4096);
        errorPipe_ = pipe[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
    }
    ~StalledRun() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        ::close(errorPipe_);
    }
    pid_t Pid() const { return pid_; }
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        return status;
    }

private:
    pid_t pid_ = -1;
    int errorPipe_ = -1;
    bool waited_ = false;
};

bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

std::vector<std::string> TemporaryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".pelktmp.") != std::string::npos)
            names.push_back(entry.path().filename());
    }
    return names;
}

// Fault: SIGINT, SIGTERM (and SIGXFSZ, tested with the full disk) left NAME.pelktmp.PID files of
// many megabytes behind.
TEST(PelkarcInterrupted, ASignalRemovesTheTemporaryOutputAndEndsTheRunByIt) {
    TempDir sources;
    for (int i = 0; i < 600; ++i)
        WriteFile(sources / "many" / ("file" + std::to_string(i) + ".txt"), "x");
    TempDir dir;
    WriteFile(sources / "old/a.txt", "a");
    Make7zz(sources / "old", (dir / "old.7z").string(), {"a.txt"});
    const std::string original = ReadFile(dir / "old.7z");
    const struct {
        const char* name;
        int signal;
        std::vector<std::string> arguments;
        std::string temporarySuffix;  // the first file of the output to wait for
    } rows[] = {
        {"create, SIGINT", SIGINT, {"create", (dir / "new.7z").string()}, ""},
        {"create, SIGTERM", SIGTERM, {"create", (dir / "new.zip").string()}, ""},
        {"add, SIGHUP", SIGHUP, {"add", (dir / "old.7z").string()}, ""},
        {"volumes, SIGTERM", SIGTERM, {"create", (dir / "v.7z").string(), "-v", "100", "-l", "0"}, ".001"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto arguments = row.arguments;
        arguments.insert(arguments.begin() + 2, (sources / "many").string());
        StalledRun run(arguments);
        ASSERT_GT(run.Pid(), 0);
        const std::string temporary =
            (std::filesystem::path(row.arguments[1]).native() + ".pelktmp." + std::to_string(run.Pid()));
        ASSERT_TRUE(WaitUntil([&] {
            return std::filesystem::exists(temporary + row.temporarySuffix) ||
                   std::filesystem::exists(temporary + row.temporarySuffix + ".tmp");
        }));
        ::kill(run.Pid(), row.signal);
        const int status = run.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << status;
        EXPECT_EQ(TemporaryNames(dir.Path()), std::vector<std::string>{});
        EXPECT_EQ(ReadFile(dir / "old.7z"), original);
    }
}

}  // namespace
