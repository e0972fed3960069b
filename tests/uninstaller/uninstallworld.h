// A user's world with the product installed, for uninstall tests: the folders and environment of
// an InstallWorld, an install made by hand in it (every file, key, link and association the install
// puts in place, with look-alike programs), things of other programs beside each that must stay,
// and look-alike processes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/packaging/installworld.h"

namespace PelkTest {

class UninstallWorld {
public:
    // `root` holds everything; `installFolder` (default root/opt/PelkCompress) is the product's.
    explicit UninstallWorld(const std::filesystem::path& root, std::filesystem::path installFolder = {});
    ~UninstallWorld();

    const InstallWorld& world() const { return world_; }
    const std::filesystem::path& installFolder() const { return installFolder_; }
    std::filesystem::path cache() const { return world_.dataHome() / "PelkCompress" / "v3update"; }
    std::filesystem::path units() const { return world_.configHome() / "systemd" / "user"; }

    // Other programs' files and keys in the same places: what must stay.
    void AddBystanders();
    // Everything the install puts in place. The uninstaller itself is a plain file unless given.
    void Install(const std::filesystem::path& uninstaller = {});

    // Every file below the root but the registry and the install folder's parent's other entries,
    // and every key of the user's hive.
    std::map<std::string, std::string> Files() const { return world_.Snapshot(); }
    std::vector<std::string> Keys() const { return world_.UserRegistry(); }
    std::vector<std::string> MachineKeys() const;

    // Starts a look-alike program as `path` (copied there) and waits until it runs as that file
    // (and ignores SIGTERM when asked). Ended and reaped by the world's destructor at the latest.
    pid_t StartLookalike(const std::filesystem::path& path, bool ignoreTerm = false);
    // True while the process runs (a zombie has ended).
    static bool IsRunning(pid_t pid);

    // A systemctl that appends its arguments to systemctlLog(), one line per call.
    std::filesystem::path RecordingSystemctl() const;
    std::filesystem::path systemctlLog() const { return world_.root() / "systemctl.log"; }

private:
    InstallWorld world_;
    std::filesystem::path installFolder_;
    std::vector<pid_t> started_;
};

// The look-alike program of this build.
std::filesystem::path LookalikeProgram();

}  // namespace PelkTest
