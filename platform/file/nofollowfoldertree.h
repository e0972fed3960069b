// A folder tree below a root, walked from the root one component at a time with descriptors and
// without following links, so that nothing reached through it lies outside the root even when the
// tree already holds links (a destination such as a downloads folder may). The root itself is
// opened as given and may be a link.
//
// Walking keeps the descriptor of the folder entered last: consecutive files of one folder cost no
// walk at all. Descriptors are O_PATH ones, the base of *at calls only, so a folder needs search
// permission, not read permission, to be walked through. Not thread-safe; one walker per operation.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/win32/types.h"

namespace Platform {

enum class WalkResult {
    Entered,
    Blocked,  // a component is a link, or exists as something other than a folder
    Failed,   // a system error; the thread's last error says which
};

class NoFollowFolderTree {
public:
    NoFollowFolderTree() = default;
    ~NoFollowFolderTree();
    NoFollowFolderTree(const NoFollowFolderTree&) = delete;
    NoFollowFolderTree& operator=(const NoFollowFolderTree&) = delete;

    // Opens the root folder (following links). On failure every later Enter fails with its error.
    bool OpenRoot(const std::filesystem::path& root);

    // Makes `relative` the current folder, creating the folders that are missing. `relative` is a
    // lexically normal path below the root without ".." components; empty means the root.
    WalkResult Enter(const std::filesystem::path& relative);
    // The descriptor of the current folder; valid after Enter returned Entered, until the next Enter.
    int Current() const { return current_ >= 0 ? current_ : root_; }

    // Sets the permission bits and the modification time of the entry `relative` (each only when
    // given), never through a link. Folders on the way are walked as by Enter. False on the first
    // failure, with the last error set; the root itself is never changed.
    bool SetModeAndTime(const std::filesystem::path& relative, std::optional<unsigned> mode,
                        std::optional<FILETIME> modified);

private:
    void CloseCurrent();

    int root_ = -1;
    int rootError_ = 0;  // errno of a failed OpenRoot
    int current_ = -1;   // -1 while the current folder is the root itself
    std::filesystem::path currentPath_;
    bool entered_ = false;
};

}  // namespace Platform
