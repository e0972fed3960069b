/*
 * Spawns a program with posix_spawn, with its standard streams on /dev/null and every descriptor
 * from 3 up closed. It then polls waitpid without blocking until the child ends or the deadline
 * passes. An overdue child is killed and reaped before the function returns.
 */
#include "platform/system/runprogram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

extern char** environ;

namespace Platform {

namespace {

// The child's status once it ended; nothing while it runs.
std::optional<int> Reap(pid_t pid, bool wait) {
    int status = 0;
    pid_t result = 0;
    do {
        result = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0) return std::nullopt;
    return status;
}

}  // namespace

std::optional<int> RunProgramToEnd(const std::vector<std::string>& argv, std::chrono::milliseconds deadline) {
    // An empty vector or an empty program path returns nothing without starting anything.
    if (argv.empty() || argv[0].empty()) return std::nullopt;
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    bool prepared = true;
    for (int stream = 0; stream <= 2; ++stream)
        prepared = prepared && ::posix_spawn_file_actions_addopen(&actions, stream, "/dev/null",
                                                                  stream == 0 ? O_RDONLY : O_WRONLY, 0) == 0;
    // Any failed file action leaves prepared false, and then no spawn is attempted.
    prepared = prepared && ::posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    std::vector<char*> arguments;
    for (const auto& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    const bool started =
        prepared && ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, arguments.data(), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    if (!started) return std::nullopt;

    const auto end = std::chrono::steady_clock::now() + deadline;
    std::optional<int> status;
    // A helper usually ends within milliseconds; the poll interval grows to keep a slow one cheap.
    auto interval = std::chrono::milliseconds(1);
    while (!(status = Reap(pid, false)) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(interval);
        // Example: the sleeps are 1, 2, 4, 8, 16 and 32 ms, then 50 ms each, so a one-second
        // deadline costs about 25 polls.
        interval = std::min(interval * 2, std::chrono::milliseconds(50));
    }
    if (!status) {
        ::kill(pid, SIGKILL);
        Reap(pid, true);
        return std::nullopt;
    }
    // A child ended by a signal has no exit status, so it is reported like a failure to start.
    if (!WIFEXITED(*status)) return std::nullopt;
    return WEXITSTATUS(*status);
}

}  // namespace Platform
