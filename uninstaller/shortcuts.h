// Removing the desktop shortcut and the start-menu folder (the menu entry), and rebuilding the MIME
// cache of the user's applications, which named the entry.
#pragma once

namespace PelkUninstaller {

void RemoveDesktopShortcut();
void RemoveStartMenuFolder();

}  // namespace PelkUninstaller
