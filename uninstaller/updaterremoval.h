// Removing the updater: its user units (the stand-in for its scheduled tasks), its program and
// its cache.
#pragma once

#include <filesystem>

namespace PelkUninstaller {

// Stops and disables the updater's timers and services through the user's service manager,
// removes the unit files and the timers' links, and reloads the manager. Without a manager (or
// without systemctl) the files are still removed; absent units are no error.
void RemoveUpdaterUnits();

// The units, the updater program of the install folder and the update cache
// (DATA/PelkCompress/v3update; DATA/PelkCompress too when that leaves it empty).
void RemoveUpdater(const std::filesystem::path& installDirectory);

}  // namespace PelkUninstaller
