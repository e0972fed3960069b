/*
 * Creates an output file in a folder descriptor, either under its final name or under a unique
 * temporary beside it, and tracks it until Commit renames it into place or Discard unlinks it.
 * folder_ is the pending flag: each create sets it, and Commit or Discard resets it to -1, so the
 * destructor removes only uncommitted work. Each create first discards any earlier pending file of
 * the same object.
 */
#include "platform/file/stagedfile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/win32/lasterror.h"

namespace Platform {

namespace {

// O_EXCL with O_NOFOLLOW makes any existing entry, a dangling link included, fail with EEXIST
// instead of being opened.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int kTemporaryAttempts = 100;

std::atomic<unsigned> temporaryCounter{0};

std::string TemporaryName(const std::string& name) {
    const std::string suffix =
        ".pelkpart." + std::to_string(::getpid()) + "." + std::to_string(temporaryCounter++);
    std::string temporary = "." + name + suffix;
    // The atomic counter separates threads and the process id separates processes; with NAME_MAX
    // at 255 on Linux, a 250-byte name plus the dot and suffix is too long, so the suffix alone is
    // used.
    return temporary.size() <= NAME_MAX ? temporary : suffix;
}

int CreateExclusive(int folder, const std::string& name) {
    int file;
    do {
        file = ::openat(folder, name.c_str(), kCreateFlags, 0666);
    } while (file < 0 && errno == EINTR);
    return file;
}

}  // namespace

StagedFile::Outcome StagedFile::CreateNew(int folder, const std::string& name, FileHandle& file) {
    Discard();
    const int descriptor = CreateExclusive(folder, name);
    if (descriptor < 0) {
        const int error = errno;
        SetLastErrorFromErrno(error, ERROR_FILE_EXISTS);
        return error == EEXIST ? Outcome::Exists : Outcome::Failed;
    }
    file.Adopt(descriptor);
    folder_ = folder;
    name_ = name;
    temporary_.clear();
    return Outcome::Created;
}

bool StagedFile::CreateReplacement(int folder, const std::string& name, FileHandle& file) {
    Discard();
    struct stat existing {};
    // Checked without following links, so only a real folder is refused; a link to a folder is
    // replaced like any other entry.
    if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode)) {
        SetLastErrorFromErrno(EISDIR);
        return false;
    }
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        std::string temporary = TemporaryName(name);
        const int descriptor = CreateExclusive(folder, temporary);
        // A taken temporary name moves on to the next counter value; any other error ends the
        // attempts.
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor < 0) break;
        file.Adopt(descriptor);
        folder_ = folder;
        name_ = name;
        temporary_ = std::move(temporary);
        return true;
    }
    SetLastErrorFromErrno(errno, ERROR_FILE_EXISTS);
    return false;
}

bool StagedFile::Commit() {
    if (!IsPending()) return true;
    // A new file already has its name; only a temporary needs the rename.
    if (!temporary_.empty() && ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        SetLastErrorFromErrno(errno);
        Discard();
        return false;
    }
    folder_ = -1;
    return true;
}

void StagedFile::Discard() {
    if (!IsPending()) return;
    ::unlinkat(folder_, (temporary_.empty() ? name_ : temporary_).c_str(), 0);
    folder_ = -1;
}

}  // namespace Platform
