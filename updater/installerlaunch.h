// Handing the verified package to the installer, unless the main program is running.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace PelkUpdater {

// True when a process whose executable's file name is "PelkCompress" (in any case) runs, as the
// process list under Settings().processRoot shows it; false when the list cannot be read.
bool IsMainProgramRunning();

// The installer's argument vector: the package, "-silence", "-installDir=" + folder, "-update".
std::vector<std::string> InstallerArguments(const std::filesystem::path& package,
                                            const std::filesystem::path& installDirectory);

// Starts the package without waiting, and logs how. When this user may not write the install
// folder (Windows answers such a start with 740, elevation required), the installer is started
// through Settings().elevationCommand instead; without one (a timer has nobody to ask for a
// password) that fails as a declined elevation does, and the package stays cached.
bool LaunchInstaller(const std::filesystem::path& package, const std::filesystem::path& installDirectory);

}  // namespace PelkUpdater
