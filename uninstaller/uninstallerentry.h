// The uninstaller program: one uninstall per start, silent or with its window, one process at a
// time. Every start ends with exit code 0.
#pragma once

namespace PelkUninstaller {

// The named mutex of the uninstaller; its lock file keeps a second process out, and the socket
// beside it brings the running window forward.
inline constexpr char kInstanceLockName[] = "{6BB865D0-DDE5-4587-AFB4-7CC595401C80}";

// The install folder is the uninstaller's own. The lock is taken before the command line is read:
// a second start of either kind asks the running window to come forward and ends. "silence" runs
// the silent sequence; otherwise the window is shown (no display: nothing happens) and, when the
// sequence has ended in it, the install folder is removed after the window has gone.
int RunUninstallerProgram(int argc, char** argv);

}  // namespace PelkUninstaller
