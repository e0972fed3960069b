// What an install of the product puts in place, by name: the uninstaller removes exactly these.
#pragma once

namespace PelkUninstaller {

// The files of the install folder (the install script's program files and the shell extension's
// parking name); "skin" is a folder.
inline constexpr const char* kProgramFiles[] = {
    "PelkCompress",        "PelkCompress.ico", "PelkCompressShellExt.so", "PelkCompressShellExt.so.delete",
    "PelkCompressUpdater", "PelkunInstall",    "PelkVersion.so",          "pelkarc",
    "PelkShellHost",       "PelkShellHost.so", "pelkcompress_menu.py",    "7z.so"};
inline constexpr char kSkinFolder[] = "skin";

// Processes of the product, stopped in this order.
inline constexpr const char* kProductProcesses[] = {"PelkScreen", "PelkCompress", "PelkCompressUpdater",
                                                    "pelkvideoedit"};

// The start-menu folder below the applications folder, the desktop shortcut's file name and the
// desktop file ID of the menu entry.
inline constexpr char kStartMenuFolder[] = "pelkcompress";
inline constexpr char kShortcutName[] = "Pelk压缩.desktop";
inline constexpr char kDesktopId[] = "pelkcompress-Pelk压缩.desktop";

// The file manager's menu provider, linked into DATA/nautilus-python/extensions.
inline constexpr char kMenuProvider[] = "pelkcompress_menu.py";

// The product icon in the user's icon theme.
inline constexpr char kIconName[] = "pelkcompress";
inline constexpr const char* kIconSizes[] = {"16x16", "32x32", "48x48", "128x128", "256x256"};

// The updater's user units and the timers enabled among them.
inline constexpr const char* kUpdaterUnits[] = {"PelkCompressUpdater.service", "PelkCompressUpdater.timer",
                                                "PelkCompressUpdaterLoop.service",
                                                "PelkCompressUpdaterLoop.timer"};
inline constexpr const char* kUpdaterTimers[] = {"PelkCompressUpdater.timer",
                                                 "PelkCompressUpdaterLoop.timer"};

// The uninstall entry in the list of installed programs.
inline constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{0E8D33DA-EB3B-2224-8303-KK91012456AF}";

}  // namespace PelkUninstaller
