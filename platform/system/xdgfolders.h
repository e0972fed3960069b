// The per-user folders of the XDG base directory rules that the updater and the uninstaller share.
// Only absolute values of the variables count; a relative one is ignored, as the rules require.
#pragma once

#include <filesystem>

namespace Platform {

// The user's home: $HOME when absolute, else the password database's entry; empty when neither.
std::filesystem::path HomeFolder();

// $XDG_DATA_HOME, else ~/.local/share; empty when no home is known. (Windows: CSIDL_APPDATA.)
std::filesystem::path DataHomeFolder();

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
