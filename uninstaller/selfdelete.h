// Removing the install folder once the uninstaller has ended (interactive mode).
#pragma once

#include <filesystem>

namespace PelkUninstaller {

// The script the self-delete's shell runs: it waits about a second for the uninstaller to end,
// then removes the folder given as its one argument ($1). The folder is never part of the text.
inline constexpr char kSelfDeleteScript[] = "sleep 1; exec rm -rf -- \"$1\"";

// Starts the shell with the script and the folder as an argument, detached (a session of its own,
// standard streams on /dev/null, no descriptor inherited), and does not wait. False when it could
// not be started.
bool StartSelfDelete(const std::filesystem::path& installDirectory);

}  // namespace PelkUninstaller
