/*
 * Takes a per-user lock by holding an exclusive flock on a file named after the lock, in the
 * folder that Folder() picks. The constructor records the outcome in state_ and in the last error.
 * It keeps the descriptor open only while the lock is held.
 */
#include "platform/system/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/system/xdgfolders.h"
#include "platform/win32/lasterror.h"

namespace Platform {

namespace {

std::filesystem::path FallbackFolder() {
    const char* temp = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored. Example: for user id 1000 the folder's name ends in "-1000".
    const std::filesystem::path base = temp && temp[0] == '/' ? temp : "/tmp";
    return base / ("PelkCompress-" + std::to_string(::geteuid()));
}

}  // namespace

std::filesystem::path InstanceLock::Folder() {
    if (auto runtime = RuntimeFolder(); !runtime.empty()) return runtime;
    auto fallback = FallbackFolder();
    // Another user may have made the folder first: one this user does not own alone is refused.
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsPrivateFolder(fallback) ? fallback : std::filesystem::path();
}

InstanceLock::InstanceLock(const std::string& name) {
    const auto folder = Folder();
    if (folder.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return;
    }
    const auto path = folder / (name + ".lock");
    // O_NOFOLLOW makes open fail when the final name is a symbolic link.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        SetLastErrorFromErrno(errno);
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Acquired;
        return;
    }
    // A lock held by another process is reported the way an already existing named mutex is. On
    // any failure the descriptor is closed, so fd_ stays open only in the Acquired state.
    if (errno == EWOULDBLOCK) {
        state_ = State::HeldElsewhere;
        SetLastError(ERROR_ALREADY_EXISTS);
    } else {
        SetLastErrorFromErrno(errno);
    }
    ::close(fd_);
    fd_ = -1;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace Platform
