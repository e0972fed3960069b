// What the updater is built with: the update service, the publisher whose signature a package must
// carry, the time-outs and limits, and where it looks for running programs.
//
// A release binary takes these only from its build settings (the PELK_UPDATE_* cache variables of
// the top-level CMakeLists.txt): the check travels over plain HTTP, so nothing in the environment
// may point the updater at another service or another signer. Tests and test builds replace them
// through ReplaceUpdaterSettings, the one injection point, before the run starts.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace PelkUpdater {

struct UpdaterSettings {
    std::string serviceHost;            // the update service; the scheme is http
    std::uint16_t servicePort = 80;     // 80 in every release
    std::wstring publisher;             // the signer's common name; empty refuses every package
    std::filesystem::path extraCaFile;  // trusted besides the system's store; empty for none
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds stallTimeout{30000};
    std::uint64_t maxCheckResponseBytes = 1024 * 1024;
    std::uint64_t maxPackageBytes = 0;  // the build setting; a larger package is refused
    // The program and first arguments that start the installer with administrator rights when
    // the install folder is not writable (the package and its switches follow); empty: none.
    std::vector<std::string> elevationCommand;
    std::filesystem::path processRoot = "/proc";
};

// The values the binary was built with.
UpdaterSettings BuildSettings();

// The values in force: the build settings unless replaced.
const UpdaterSettings& Settings();

// Replaces the values in force for the rest of the process (tests and test builds only; call it
// before a run, on the thread that runs it).
void ReplaceUpdaterSettings(UpdaterSettings settings);

}  // namespace PelkUpdater
