#include "platform/file/nofollowfoldertree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file/fileattributes.h"
#include "platform/win32/lasterror.h"

namespace Platform {

namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Another process may remove a folder between our mkdirat and openat; a few rounds settle that.
constexpr int kCreateAttempts = 4;

// Opens the folder `name` inside `parent`, creating it when missing; -1 with errno on failure.
// With O_NOFOLLOW and O_DIRECTORY a link, dangling or not, fails as ENOTDIR (or ELOOP).
int OpenOrCreateFolder(int parent, const char* name) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const int folder = ::openat(parent, name, kFolderFlags);
        if (folder >= 0 || errno != ENOENT) return folder;
        if (::mkdirat(parent, name, 0777) != 0 && errno != EEXIST) return -1;
    }
    return -1;
}

bool IsBlockingError(int error) {
    return error == ENOTDIR || error == ELOOP;
}

}  // namespace

NoFollowFolderTree::~NoFollowFolderTree() {
    CloseCurrent();
    if (root_ >= 0) ::close(root_);
}

bool NoFollowFolderTree::OpenRoot(const std::filesystem::path& root) {
    CloseCurrent();
    if (root_ >= 0) ::close(root_);
    root_ = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    rootError_ = root_ >= 0 ? 0 : errno;
    if (root_ < 0) SetLastErrorFromErrno(rootError_);
    return root_ >= 0;
}

void NoFollowFolderTree::CloseCurrent() {
    if (current_ >= 0) ::close(current_);
    current_ = -1;
    currentPath_.clear();
    entered_ = false;
}

WalkResult NoFollowFolderTree::Enter(const std::filesystem::path& relative) {
    if (root_ < 0) {
        SetLastErrorFromErrno(rootError_);
        return WalkResult::Failed;
    }
    if (entered_ && relative == currentPath_) return WalkResult::Entered;
    CloseCurrent();
    int folder = -1;  // -1 stands for the root, which stays open
    for (const auto& component : relative) {
        const int next = OpenOrCreateFolder(folder >= 0 ? folder : root_, component.c_str());
        const int error = errno;
        if (folder >= 0) ::close(folder);
        if (next < 0) {
            SetLastErrorFromErrno(error);
            return IsBlockingError(error) ? WalkResult::Blocked : WalkResult::Failed;
        }
        folder = next;
    }
    current_ = folder;
    currentPath_ = relative;
    entered_ = true;
    return WalkResult::Entered;
}

bool NoFollowFolderTree::SetModeAndTime(const std::filesystem::path& relative, std::optional<unsigned> mode,
                                        std::optional<FILETIME> modified) {
    if (!relative.has_filename()) return true;
    if (Enter(relative.parent_path()) != WalkResult::Entered) return false;
    const auto entry = relative.filename();
    const char* name = entry.c_str();
    // AT_SYMLINK_NOFOLLOW: a link that took the entry's place since is refused, never followed.
    if (mode && ::fchmodat(Current(), name, *mode, AT_SYMLINK_NOFOLLOW) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    if (modified) {
        const timespec times[2] = {{0, UTIME_OMIT}, TimespecFromFileTime(*modified)};
        if (::utimensat(Current(), name, times, AT_SYMLINK_NOFOLLOW) != 0) {
            SetLastErrorFromErrno(errno);
            return false;
        }
    }
    return true;
}

}  // namespace Platform
