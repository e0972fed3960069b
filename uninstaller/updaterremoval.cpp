/*
 * Removes the updater's systemd user units, its program and its update cache. Systemctl runs the
 * configured systemctl with the user-manager arguments and returns silently when it cannot be
 * executed. RemoveUpdaterUnits disables the timers, stops the services, deletes the unit files and
 * the timers' wants links, and then reloads the manager. RemoveUpdater follows that with the
 * program and the cache folders.
 */
#include "uninstaller/updaterremoval.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "platform/system/deliverables.h"
#include "platform/system/runprogram.h"
#include "platform/system/xdgfolders.h"
#include "uninstaller/deletedirectory.h"
#include "uninstaller/invokinguser.h"
#include "uninstaller/productlayout.h"
#include "uninstaller/uninstallersettings.h"

namespace PelkUninstaller {

namespace {

// A manager that does not answer within this is given up on; the files go all the same.
constexpr std::chrono::milliseconds kSystemctlDeadline{15000};

void Systemctl(const std::vector<std::string>& command, const std::vector<const char*>& units) {
    const auto& program = Settings().systemctl;
    // A missing or non-executable program skips the call; the file removal that follows does not
    // depend on it.
    if (program.empty() || ::access(program.c_str(), X_OK) != 0) return;
    std::vector<std::string> argv = {program.string()};
    for (auto& argument : UserManagerArguments())
        argv.push_back(argument);
    argv.insert(argv.end(), command.begin(), command.end());
    argv.insert(argv.end(), units.begin(), units.end());
    // The outcome is ignored; the deadline only bounds how long the uninstaller waits.
    Platform::RunProgramToEnd(argv, kSystemctlDeadline);
}

void RemoveFileOrLink(const std::filesystem::path& path) {
    struct stat status {};
    // lstat, not stat, so a symlink itself is unlinked rather than followed. Directories are left
    // alone.
    if (::lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) ::unlink(path.c_str());
}

}  // namespace

void RemoveUpdaterUnits() {
    const std::vector<const char*> timers(std::begin(kUpdaterTimers), std::end(kUpdaterTimers));
    const std::vector<const char*> units(std::begin(kUpdaterUnits), std::end(kUpdaterUnits));
    // Timers are disabled and stopped before the services, so none of them triggers a service
    // after it has been stopped.
    Systemctl({"disable", "--now"}, timers);
    Systemctl({"stop"}, units);
    const auto config = Platform::ConfigHomeFolder();
    if (!config.empty()) {
        const auto folder = config / "systemd" / "user";
        for (const char* timer : kUpdaterTimers)
            RemoveFileOrLink(folder / "timers.target.wants" / timer);
        for (const char* unit : kUpdaterUnits)
            RemoveFileOrLink(folder / unit);
    }
    // Runs after the files are gone, so the manager rereads a folder without them.
    Systemctl({"daemon-reload"}, {});
}

void RemoveUpdater(const std::filesystem::path& installDirectory) {
    RemoveUpdaterUnits();
    RemoveFileOrLink(installDirectory / Platform::Deliverables::kUpdater);
    const auto data = Platform::DataHomeFolder();
    if (data.empty()) return;
    Pelk::deleteDirectory(data / "PelkCompress" / "v3update");
    ::rmdir((data / "PelkCompress").c_str());
}

}  // namespace PelkUninstaller
