// One user's world for update runs: a home of its own (so the cache folder and the log are the
// test's), an install folder with a version library, the loopback update service, and updater
// settings that point at them. Used by the run tests and the program tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/httptestserver.h"
#include "tests/support/testcertificates.h"
#include "tests/support/testsupport.h"
#include "updater/updatersettings.h"

namespace PelkTest {

// The folder of the test copy of PelkVersion.so that reports `version` ("3.1.0.25" or "none").
std::filesystem::path TestVersionLibraryFolder(const std::string& version);

// Replaces the updater's settings for one test, and puts the build settings back after it.
class ScopedUpdaterSettings {
public:
    explicit ScopedUpdaterSettings(PelkUpdater::UpdaterSettings settings);
    ~ScopedUpdaterSettings();
    ScopedUpdaterSettings(const ScopedUpdaterSettings&) = delete;
    ScopedUpdaterSettings& operator=(const ScopedUpdaterSettings&) = delete;
};

class UpdaterWorld {
public:
    // The installed version is 3.1.0.25.
    UpdaterWorld();

    const std::filesystem::path& root() const { return root_.Path(); }
    std::filesystem::path installDirectory() const { return root_ / "install"; }
    std::filesystem::path dataHome() const { return root_ / "data"; }
    std::filesystem::path cacheDirectory() const { return dataHome() / "PelkCompress" / "v3update"; }
    std::filesystem::path processRoot() const { return root_ / "proc"; }
    HttpTestServer& server() { return server_; }

    // Settings for the loopback service, the test publisher and root, short time-outs and the
    // world's own process list.
    PelkUpdater::UpdaterSettings Settings() const;

    // A small installer, signed by `signer` unless null, that writes its argument vector (one per
    // line) to "installer-argv.txt" in its own folder; served at "/dl/" + name. Its bytes.
    std::string ServeInstaller(const std::string& name, const TestSigner* signer);
    // The service's answer: {"data": {latestVersion, downloadUrl, md5, forceUpdate}}.
    void OfferUpdate(const std::string& latestVersion, const std::string& downloadUrl,
                     const std::string& md5 = {}, bool forceUpdate = false);
    // Adds a process whose executable is `name` to the world's process list.
    void AddRunningProcess(int pid, const std::string& name);

    // The log's messages without their time prefix (each line checked for the prefix and CR LF).
    std::vector<std::string> LogMessages() const;
    // The installer's arguments once it wrote them, waiting at most `deadline`.
    std::optional<std::vector<std::string>> WaitForInstallerArguments(
        const std::filesystem::path& folder, std::chrono::seconds deadline = std::chrono::seconds(20)) const;

private:
    NoProxyEnvironment noProxy_;
    TempDir root_;
    HttpTestServer server_;
};

}  // namespace PelkTest
