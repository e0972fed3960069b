// The per-user folders of the XDG base directory rules that the updater and the uninstaller share.
// Only absolute values of the variables count; a relative one is ignored, as the rules require.
#pragma once

#include <filesystem>
#include <vector>

namespace Platform {

// The user's home: $HOME when absolute, else the password database's entry; empty when neither.
std::filesystem::path HomeFolder();

// $XDG_DATA_HOME, else ~/.local/share; empty when no home is known. (Windows: CSIDL_APPDATA.)
std::filesystem::path DataHomeFolder();

// $XDG_CONFIG_HOME, else ~/.config; empty when no home is known.
std::filesystem::path ConfigHomeFolder();

// The desktop: $XDG_DESKTOP_DIR, else the XDG_DESKTOP_DIR line of CONFIG/user-dirs.dirs, else
// ~/Desktop (the order the install follows). Empty when no home is known.
std::filesystem::path DesktopFolder();

// Every user folder named in CONFIG/user-dirs.dirs ("$HOME/..." or absolute), with the desktop and
// ~/Downloads, ~/Documents, ~/Music, ~/Pictures, ~/Videos, ~/Public and ~/Templates, which exist on
// most systems whatever the file says: the folders a program must never remove.
std::vector<std::filesystem::path> UserFolders();

// $XDG_RUNTIME_DIR when it is a folder of this user that nobody else may enter, else empty.
std::filesystem::path RuntimeFolder();

// Creates `folder` with every missing level (new levels get `mode`), then accepts it only when it
// is a real folder (not a link) owned by this user; its own mode is then narrowed to `mode`.
// False, with the last error set, otherwise.
bool EnsurePrivateFolder(const std::filesystem::path& folder, unsigned mode = 0700);

// True when `folder` is a real folder (not a link) owned by this user that neither group nor
// others may enter or change.
bool IsPrivateFolder(const std::filesystem::path& folder);

}  // namespace Platform
