// A named mutex that keeps a second process of the same user out (CreateMutexW with a name in the
// session's namespace): a lock file held with flock.
//
// The file lives in $XDG_RUNTIME_DIR when that is a private folder of the user, else in
// $TMPDIR (or /tmp) under "PelkCompress-" + the user id, a folder created with mode 0700 whose
// owner and mode are checked before use. It is opened close-on-exec and without following a link,
// so a program the holder starts does not inherit the lock and nobody can redirect it. The file
// is never unlinked: removing it while another process waits on it would let two processes hold
// "the" lock on different files.
#pragma once

#include <filesystem>
#include <string>

namespace Platform {

class InstanceLock {
public:
    enum class State { Failed, Acquired, HeldElsewhere };

    // Tries once, never waits. The lock is released when the object goes or the process ends.
    explicit InstanceLock(const std::string& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }

    // The folder the lock files of this user are kept in (empty when no safe folder exists).
    static std::filesystem::path Folder();

private:
    int fd_ = -1;
    State state_ = State::Failed;
};

}  // namespace Platform
