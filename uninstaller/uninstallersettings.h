// What the uninstaller is built with: the report service, the key of the device identifier, the
// time-outs, the tools it runs and where it looks for running programs.
//
// A release binary takes these only from its build settings (the PELK_REPORT_* cache variables of
// the top-level CMakeLists.txt): nothing in the environment may point the report at another
// service. Tests and test builds replace them through ReplaceUninstallerSettings, the one
// injection point, before the sequence starts.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace PelkUninstaller {

struct UninstallerSettings {
    std::string reportHost;                          // the report service; the scheme is http
    std::uint16_t reportPort = 80;                   // 80 in every release
    std::string deviceKey;                           // the key of the device identifier's keyed hash
    std::chrono::milliseconds connectTimeout{6000};  // name resolution 3000 ms + connect 3000 ms
    std::chrono::milliseconds stallTimeout{5000};    // send 5000 ms, receive 5000 ms
    // Multiplies the pauses that pace the progress bar (1 in a release; tests go faster).
    double pauseScale = 1.0;
    // How long a process asked to end may take before it is killed.
    std::chrono::milliseconds processGrace{5000};
    std::filesystem::path processRoot = "/proc";
    // The disk whose ATA identify data names the device; the machine's id and file system id
    // stand in when it has none.
    std::filesystem::path identifyDisk = "/dev/sda";
    std::filesystem::path machineIdFile = "/etc/machine-id";
    // systemctl by absolute path (a test puts a recording one here); empty: units are only removed.
    std::filesystem::path systemctl = "/usr/bin/systemctl";
    // Rebuilds the MIME cache of the user's applications; empty or missing: not rebuilt.
    std::filesystem::path updateDesktopDatabase = "/usr/bin/update-desktop-database";
    // The shell that runs the self-delete's fixed script (the folder is the script's argument,
    // never part of its text).
    std::filesystem::path shell = "/bin/sh";
};

// The values the binary was built with.
UninstallerSettings BuildSettings();

// The values in force: the build settings unless replaced.
const UninstallerSettings& Settings();

// Replaces the values in force for the rest of the process (tests and test builds only; call it
// before anything runs).
void ReplaceUninstallerSettings(UninstallerSettings settings);

}  // namespace PelkUninstaller
