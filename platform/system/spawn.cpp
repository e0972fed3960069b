/*
 * Starts a program without waiting for it, using posix_spawn. SpawnSetup owns the file actions and
 * attributes, its Prepare method fills them in, and SpawnDetached returns either the child's pid
 * or a Win32 error. The child gets /dev/null for its standard streams, no descriptor from 3 up,
 * default signal dispositions, an empty signal mask and a session of its own.
 */
#include "platform/system/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/win32/lasterror.h"

extern char** environ;

namespace Platform {

namespace {

// Owns both posix_spawn configuration objects, so they are destroyed on every return path of
// SpawnDetached.
class SpawnSetup {
public:
    SpawnSetup() {
        ok_ = ::posix_spawn_file_actions_init(&actions_) == 0 && ::posix_spawnattr_init(&attributes_) == 0;
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // 0 or the errno of the step that failed.
    int Prepare() {
        // A failed initialization in the constructor is reported as ENOMEM.
        if (!ok_) return ENOMEM;
        for (int stream = 0; stream <= 2; ++stream) {
            const int flags = stream == 0 ? O_RDONLY : O_WRONLY;
            if (int error = ::posix_spawn_file_actions_addopen(&actions_, stream, "/dev/null", flags, 0))
                return error;
        }
        if (int error = ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3)) return error;
        // Default signal handling and an empty mask: the caller's own choices are not the child's.
        sigset_t all;
        sigfillset(&all);
        sigset_t none;
        sigemptyset(&none);
        if (int error = ::posix_spawnattr_setsigdefault(&attributes_, &all)) return error;
        if (int error = ::posix_spawnattr_setsigmask(&attributes_, &none)) return error;
        // The SETSIGDEF and SETSIGMASK flags are what make the two signal sets take effect. SETSID
        // makes the child the leader of a new session.
        const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        return ::posix_spawnattr_setflags(&attributes_, flags);
    }

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    bool ok_ = false;
};

// A pid of 0 marks failure; the second member is the Win32 code that is also stored as the last
// error.
SpawnResult Failed(int errnoValue) {
    return {0, SetLastErrorFromErrno(errnoValue)};
}

}  // namespace

SpawnResult SpawnDetached(const std::vector<std::string>& argv) {
    // An empty vector or an empty program path is refused as EINVAL before anything is prepared.
    if (argv.empty() || argv[0].empty()) return Failed(EINVAL);
    SpawnSetup setup;
    if (int error = setup.Prepare()) return Failed(error);
    std::vector<char*> arguments;
    for (const auto& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, so that value is passed on.
    if (int error = ::posix_spawn(&pid, argv[0].c_str(), setup.actions(), setup.attributes(),
                                  arguments.data(), environ))
        return Failed(error);
    // The child is not waited for here; the caller receives only its pid.
    return {pid, 0};
}

}  // namespace Platform
