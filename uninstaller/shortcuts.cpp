/*
 * Deletes the desktop shortcut file and the per-user start-menu folder, then rebuilds the desktop
 * database of the applications folder with the configured tool.
 */
#include "uninstaller/shortcuts.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/runprogram.h"
#include "platform/system/xdgfolders.h"
#include "uninstaller/deletedirectory.h"
#include "uninstaller/productlayout.h"
#include "uninstaller/uninstallersettings.h"

namespace PelkUninstaller {

namespace {

constexpr std::chrono::milliseconds kCacheRebuildDeadline{15000};

}  // namespace

void RemoveDesktopShortcut() {
    const auto desktop = Platform::DesktopFolder();
    if (desktop.empty()) return;
    const auto shortcut = desktop / kShortcutName;
    struct stat status {};
    // A folder with the shortcut's name is left in place, and a link is removed itself, not its
    // target.
    if (::lstat(shortcut.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) ::unlink(shortcut.c_str());
}

void RemoveStartMenuFolder() {
    const auto data = Platform::DataHomeFolder();
    if (data.empty()) return;
    const auto applications = data / "applications";
    // If the folder could not be deleted, the cache is not rebuilt.
    if (!Pelk::deleteDirectory(applications / kStartMenuFolder)) return;
    // The cache also holds other programs' types: it is rebuilt without the entry, not deleted.
    const auto& tool = Settings().updateDesktopDatabase;
    // A missing or non-executable tool skips the rebuild, and a run is given at most 15 seconds.
    if (!tool.empty() && ::access(tool.c_str(), X_OK) == 0)
        Platform::RunProgramToEnd({tool.string(), "-q", applications.string()}, kCacheRebuildDeadline);
}

}  // namespace PelkUninstaller
