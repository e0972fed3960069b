// One user's world for install tests: a home, XDG data, configuration and desktop folders, a
// registry and a runtime folder of its own (no systemd user manager reachable), all under one
// temporary folder and handed to every program the test starts; and the tools to look at what an
// install left there.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"

namespace PelkTest {

// The desktop file ID of the installed entry (its file below the "pelkcompress" menu folder).
inline constexpr char kDesktopId[] = "pelkcompress-Pelk压缩.desktop";
inline constexpr char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{0E8D33DA-EB3B-2224-8303-KK91012456AF}";

class InstallWorld {
public:
    // `root` holds everything; it must outlive the world.
    explicit InstallWorld(const std::filesystem::path& root);

    std::filesystem::path root() const { return root_; }
    std::filesystem::path prefix() const { return root_ / "opt" / "PelkCompress"; }
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path dataHome() const { return root_ / "data"; }
    std::filesystem::path configHome() const { return root_ / "config"; }
    std::filesystem::path desktop() const { return root_ / "desktop"; }
    std::filesystem::path registry() const { return root_ / "registry"; }
    std::filesystem::path applicationEntry() const {
        return dataHome() / "applications" / "pelkcompress" / "Pelk压缩.desktop";
    }

    // packaging/install.sh --from BIN_FOLDER --prefix prefix() --quiet, and `extra` arguments.
    ProcessResult Install(const std::vector<std::string>& extra = {}) const;

    // Every file, folder and link below root() but the registry's databases, each with its mode
    // and content or link target: for "a second run changed nothing".
    std::map<std::string, std::string> Snapshot() const;
    // Every key and value of the user's hive, one "KEY|NAME=DATA" line each, sorted.
    std::vector<std::string> UserRegistry() const;
    // A value of the user's hive, "" when it is missing.
    static std::string UserValue(const std::string& key, const std::string& name);
    // The version PelkVersion.so in `folder` reports ("" when none).
    static std::string VersionIn(const std::filesystem::path& folder);

private:
    std::filesystem::path root_;
    std::vector<std::unique_ptr<ScopedEnvironmentVariable>> environment_;
};

// A copy of the build's program files that reports another version: the build's files with the
// test version library that says "3.1.0.25", and the install helper beside them.
void MakeNewerBuild(const std::filesystem::path& folder);

// The program files an install puts into its folder, by name.
std::vector<std::string> ExpectedProgramFiles();

}  // namespace PelkTest
