#include "platform/system/detachedprocess.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/win32/lasterror.h"

extern char** environ;

namespace Platform {

namespace {

// Marks every descriptor from 3 up close-on-exec (the report pipe already is), so the program
// inherits none of the caller's files, sockets or locks.
void CloseInheritedDescriptors() {
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) == 0) return;
#endif
    const long limit = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (limit > 0 && limit < 65536 ? limit : 65536); ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void Report(int pipe, int error) {
    while (::write(pipe, &error, sizeof error) < 0 && errno == EINTR) {
    }
}

// Runs in the grandchild: only async-signal-safe calls.
[[noreturn]] void ExecProgram(int pipe, const char* program, char* const* argv, const char* folder) {
    if (folder && ::chdir(folder) != 0) {
        Report(pipe, errno);
        ::_exit(127);
    }
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) {
        ::dup2(null, 0);
        if (null != 0) ::close(null);
    }
    CloseInheritedDescriptors();
    ::execve(program, argv, environ);
    Report(pipe, errno);
    ::_exit(127);
}

// What the middle child wrote: 0 when exec succeeded (the pipe closed empty), else its errno.
int ReadReport(int pipe) {
    int error = 0;
    ssize_t got;
    while ((got = ::read(pipe, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

DWORD StartDetachedProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& workingFolder) {
    // Everything the children need is made before fork.
    std::vector<std::string> strings{program.native()};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& text : strings)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const std::string folder = workingFolder.native();

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return SetLastErrorFromErrno(errno);
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int error = errno;
        ::close(pipe[0]);
        ::close(pipe[1]);
        return SetLastErrorFromErrno(error);
    }
    if (middle == 0) {
        ::close(pipe[0]);
        ::setsid();
        const pid_t program = ::fork();
        if (program < 0) Report(pipe[1], errno);
        if (program == 0)
            ExecProgram(pipe[1], argv[0], argv.data(), folder.empty() ? nullptr : folder.c_str());
        ::_exit(0);
    }
    ::close(pipe[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    const int error = ReadReport(pipe[0]);
    ::close(pipe[0]);
    if (error == 0) return ERROR_SUCCESS;
    return SetLastErrorFromErrno(error);
}

}  // namespace Platform
