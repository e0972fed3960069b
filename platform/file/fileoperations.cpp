#include "platform/file/fileoperations.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/win32/lasterror.h"

namespace Platform {

namespace {

bool Fail(int errnoValue) {
    SetLastErrorFromErrno(errnoValue, ERROR_ALREADY_EXISTS);
    return false;
}

bool SyncPath(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    const bool ok = ::fsync(fd) == 0;
    const int syncError = errno;
    ::close(fd);
    return ok || Fail(syncError);
}

bool SyncFileAndFolder(const std::filesystem::path& file) {
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    return SyncPath(file, O_RDONLY) && SyncPath(folder, O_RDONLY | O_DIRECTORY);
}

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return Fail(errno);
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing target just as well.
    if (::link(from.c_str(), to.c_str()) != 0) return Fail(errno);
    ::unlink(from.c_str());
    return true;
}

}  // namespace

bool MoveFileEx(const std::filesystem::path& from, const std::filesystem::path& to, DWORD flags) {
    if (flags & MOVEFILE_WRITE_THROUGH) {
        // The content must be durable before the name points at it.
        if (!SyncPath(from, O_RDONLY)) return false;
    }
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        if (::rename(from.c_str(), to.c_str()) != 0) return Fail(errno);
    } else if (!RenameNoReplace(from, to)) {
        return false;
    }
    return !(flags & MOVEFILE_WRITE_THROUGH) || SyncFileAndFolder(to);
}

bool ReplaceFile(const std::filesystem::path& replaced, const std::filesystem::path& replacement,
                 DWORD flags) {
    struct stat st {};
    if (::stat(replaced.c_str(), &st) != 0) return Fail(errno);
    const bool writeThrough = (flags & REPLACEFILE_WRITE_THROUGH) != 0;
    return MoveFileEx(replacement, replaced,
                      MOVEFILE_REPLACE_EXISTING | (writeThrough ? MOVEFILE_WRITE_THROUGH : 0));
}

bool SourceExists(const std::filesystem::path& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool DeleteFile(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0 || Fail(errno);
}

bool AdoptOwnerAndMode(int descriptor, const std::filesystem::path& model) {
    struct stat st {};
    if (::stat(model.c_str(), &st) != 0) return Fail(errno);
    // Only root may give a file away, and a user only to a group of their own: where neither is
    // allowed the file stays the process's own, which is all the user could have made anyway.
    if (::fchown(descriptor, st.st_uid, st.st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = ::fchown(descriptor, static_cast<uid_t>(-1), st.st_gid);
    }
    return ::fchmod(descriptor, st.st_mode & 0777) == 0 || Fail(errno);
}

bool ForceDeleteFile(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
    return DeleteFile(path);
}

}  // namespace Platform
