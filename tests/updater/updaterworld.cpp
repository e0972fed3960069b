#include "tests/updater/updaterworld.h"

#include <sys/stat.h>

#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace PelkTest {

namespace {

// The script takes its folder from $0 and writes $0 and every argument, one per line, to a
// temporary file. It then renames that file into place, so anyone who sees installer-argv.txt sees
// it complete.
constexpr char kRecordingInstaller[] =
    "#!/bin/sh\n"
    "out=\"${0%/*}/installer-argv.txt\"\n"
    "printf '%s\\n' \"$0\" \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n"
    "exit 0\n";

}  // namespace

std::filesystem::path TestVersionLibraryFolder(const std::string& version) {
    return std::filesystem::path(PELK_TEST_VERSION_FOLDER) / version;
}

ScopedUpdaterSettings::ScopedUpdaterSettings(PelkUpdater::UpdaterSettings settings) {
    PelkUpdater::ReplaceUpdaterSettings(std::move(settings));
}

// Restores the build settings, not whatever settings were in force before the constructor ran.
ScopedUpdaterSettings::~ScopedUpdaterSettings() {
    PelkUpdater::ReplaceUpdaterSettings(PelkUpdater::BuildSettings());
}

UpdaterWorld::UpdaterWorld() {
    // The version library copied below makes the installed version 3.1.0.25.
    std::filesystem::create_directories(installDirectory());
    std::filesystem::create_directories(processRoot());
    std::filesystem::create_directories(root_ / "served");
    std::filesystem::copy_file(TestVersionLibraryFolder("3.1.0.25") / "PelkVersion.so",
                               installDirectory() / "PelkVersion.so");
}

// Short time-outs keep the failing tests quick, and an empty elevation command leaves the
// installer unelevated.
PelkUpdater::UpdaterSettings UpdaterWorld::Settings() const {
    auto settings = PelkUpdater::BuildSettings();
    settings.serviceHost = "127.0.0.1";
    settings.servicePort = server_.port();
    settings.publisher = L"PelkCompress Test Publisher";
    settings.extraCaFile = TestCertificates::Get().rootCertificate;
    settings.connectTimeout = std::chrono::milliseconds(2000);
    settings.stallTimeout = std::chrono::milliseconds(1000);
    settings.processRoot = processRoot();
    settings.elevationCommand.clear();
    return settings;
}

// Signing alters the file, so the returned bytes are read after signing and match what the server
// sends.
std::string UpdaterWorld::ServeInstaller(const std::string& name, const TestSigner* signer) {
    const auto path = root_ / "served" / name;
    WriteFile(path, kRecordingInstaller);
    if (signer) TestCertificates::Get().Sign(path, *signer);
    server_.Route("/dl/" + name, {{"bodyFile", path.string()}});
    return ReadFile(path);
}

void UpdaterWorld::OfferUpdate(const std::string& latestVersion, const std::string& downloadUrl,
                               const std::string& md5, bool forceUpdate) {
    nlohmann::json data = {
        {"latestVersion", latestVersion}, {"downloadUrl", downloadUrl}, {"forceUpdate", forceUpdate}};
    // An empty md5 leaves the key out of the answer entirely rather than sending an empty string.
    if (!md5.empty()) data["md5"] = md5;
    server_.Answer("/api/v1/checkupdates", 200, nlohmann::json{{"code", 0}, {"data", data}}.dump());
}

void UpdaterWorld::AddRunningProcess(int pid, const std::string& name) {
    const auto folder = processRoot() / std::to_string(pid);
    std::filesystem::create_directories(folder);
    // The exe link is never followed here; the last component of its target carries the process
    // name.
    std::filesystem::create_symlink("/opt/somewhere/" + name, folder / "exe");
}

// Every line must end in CR, since getline removes only the LF, and must begin with the
// 20-character time prefix matched below; that prefix is cut off. A bad line fails the test
// through EXPECT but is still collected.
std::vector<std::string> UpdaterWorld::LogMessages() const {
    static const std::regex kPrefix(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )");
    std::vector<std::string> messages;
    const auto log = cacheDirectory() / "updater.log";
    // A run that never wrote a log yields no messages.
    if (!std::filesystem::exists(log)) return messages;
    std::istringstream in(ReadFile(log));
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(line.ends_with('\r')) << "no CR LF: " << line;
        EXPECT_TRUE(std::regex_search(line, kPrefix)) << "no time prefix: " << line;
        if (line.ends_with('\r')) line.pop_back();
        messages.push_back(line.size() >= 20 ? line.substr(20) : line);
    }
    return messages;
}

// Spins with yield until the file appears or the deadline passes, then returns nullopt. Reading
// right after the file appears relies on the script's rename.
std::optional<std::vector<std::string>> UpdaterWorld::WaitForInstallerArguments(
    const std::filesystem::path& folder, std::chrono::seconds deadline) const {
    const auto file = folder / "installer-argv.txt";
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::yield();
    }
    std::vector<std::string> arguments;
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);)
        arguments.push_back(line);
    return arguments;
}

}  // namespace PelkTest
