/*
 * Decides how to start a downloaded installer, and whether the main program is running.
 * LaunchInstaller spawns the installer directly when the effective user may write into the install
 * folder. Otherwise it prepends Settings().elevationCommand to the same argument vector and spawns
 * that. Failures are carried and logged as Windows error codes.
 */
#include "updater/installerlaunch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/system/deliverables.h"
#include "platform/system/processlist.h"
#include "platform/system/spawn.h"
#include "platform/text/utf.h"
#include "platform/win32/types.h"
#include "updater/updatelog.h"
#include "updater/updatersettings.h"

namespace PelkUpdater {

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts to unsigned char keep tolower defined for bytes above 0x7F.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool MayWriteInto(const std::filesystem::path& folder) {
    // AT_EACCESS checks with the effective user and group IDs, not the real ones.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
}

std::wstring Text(const std::filesystem::path& path) {
    return Platform::WideFromPath(path);
}

bool LaunchElevated(const std::filesystem::path& package,
                    const std::vector<std::string>& installerArguments) {
    auto argv = Settings().elevationCommand;
    // Logged as the failure when no elevation command is configured.
    DWORD error = ERROR_CANCELLED;
    if (!argv.empty()) {
        // The result is the elevation command followed by the package, "-silence",
        // "-installDir=FOLDER" and "-update".
        argv.insert(argv.end(), installerArguments.begin(), installerArguments.end());
        const auto started = Platform::SpawnDetached(argv);
        if (started.Started()) {
            WriteLog(L"Installer launched through ShellExecuteExW runas: " + Text(package));
            return true;
        }
        error = started.error;
    }
    WriteLog(L"ShellExecuteExW runas installer failed, error=" + std::to_wstring(error));
    return false;
}

}  // namespace

bool IsMainProgramRunning() {
    const auto processes = Platform::ListProcesses(Settings().processRoot);
    // An unreadable list counts as not running, so the caller goes on to the install.
    if (!processes) return false;
    const auto mainProgram = Platform::Utf8FromWide(Platform::Deliverables::kMainProgram);
    return std::any_of(processes->begin(), processes->end(), [&](const auto& process) {
        return EqualIgnoringCase(process.executableName, mainProgram);
    });
}

std::vector<std::string> InstallerArguments(const std::filesystem::path& package,
                                            const std::filesystem::path& installDirectory) {
    return {package.string(), "-silence", "-installDir=" + installDirectory.string(), "-update"};
}

bool LaunchInstaller(const std::filesystem::path& package, const std::filesystem::path& installDirectory) {
    const auto argv = InstallerArguments(package, installDirectory);
    // An unwritable folder keeps this code and leads to the elevated start. A failed direct spawn
    // replaces it with the spawn's own error.
    DWORD error = ERROR_ELEVATION_REQUIRED;
    if (MayWriteInto(installDirectory)) {
        const auto started = Platform::SpawnDetached(argv);
        if (started.Started()) {
            WriteLog(L"Installer launched through CreateProcessW: " + Text(package));
            return true;
        }
        error = started.error;
    }
    WriteLog(L"CreateProcessW installer failed, error=" + std::to_wstring(error));
    // Elevation is tried only while the error is still ERROR_ELEVATION_REQUIRED; any other failure
    // returns false.
    return error == ERROR_ELEVATION_REQUIRED && LaunchElevated(package, argv);
}

}  // namespace PelkUpdater
