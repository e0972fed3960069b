/*
 * Sets up a self-contained install world under one root folder, plus the helpers the packaging
 * tests use to run the install script into it and inspect the result. The constructor creates the
 * home, data, config, desktop, registry and run folders. For the object's lifetime it points HOME,
 * the XDG variables and the registry folder variable at them. Install runs install.sh into
 * prefix(). Snapshot and UserRegistry record every file and every current-user registry value, so
 * tests can compare worlds before and after. VersionIn and MakeNewerBuild rely on the build's
 * pelksetup tool and the script's --files-only mode.
 */
#include "tests/packaging/installworld.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "platform/registry/registry.h"
#include "platform/text/utf.h"

namespace PelkTest {

namespace {

// The per-user install script, run by Install and by MakeNewerBuild.
const std::filesystem::path kInstallScript =
    std::filesystem::path(PELK_SOURCE_FOLDER) / "packaging" / "install.sh";

// Depth-first: a key's values become lines "path|name=data", then its subkeys follow, joined with
// a backslash. E.g. value V=1 in A\B gives "A\B|V=1". A key that cannot be opened adds nothing.
void DumpKey(HKEY parent, const std::wstring& path, std::vector<std::string>& lines) {
    HKEY key = nullptr;
    if (Platform::RegOpenKeyExW(parent, path, KEY_READ, &key) != ERROR_SUCCESS) return;
    std::wstring name, data;
    for (DWORD index = 0; Platform::RegEnumValueW(key, index, &name, &data) == ERROR_SUCCESS; ++index) {
        lines.push_back(Platform::Utf8FromWide(path + L"|" + name + L"=" + data));
    }
    // Subkey names are collected and the key is closed before recursing, so only one handle is
    // open at a time.
    std::vector<std::wstring> children;
    for (DWORD index = 0; Platform::RegEnumKeyExW(key, index, &name) == ERROR_SUCCESS; ++index) {
        children.push_back(name);
    }
    Platform::RegCloseKey(key);
    for (const auto& child : children)
        DumpKey(parent, path.empty() ? child : path + L"\\" + child, lines);
}

}  // namespace

InstallWorld::InstallWorld(const std::filesystem::path& root) : root_(root) {
    for (const auto& folder : {home(), dataHome(), configHome(), desktop(), registry(), root_ / "run"}) {
        std::filesystem::create_directories(folder);
    }
    // The run folder is limited to the owner, as the XDG base-directory rules require for the
    // runtime folder.
    std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
    // XDG_DATA_DIRS is pinned to the two standard system folders, and XDG_CURRENT_DESKTOP is set
    // empty.
    const std::vector<std::pair<const char*, std::string>> variables = {
        {"HOME", home().string()},
        {"XDG_DATA_HOME", dataHome().string()},
        {"XDG_CONFIG_HOME", configHome().string()},
        {"XDG_DESKTOP_DIR", desktop().string()},
        {"XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
        {"XDG_RUNTIME_DIR", (root_ / "run").string()},
        {"PELK_REGISTRY_FOLDER", registry().string()},
        {"XDG_CURRENT_DESKTOP", ""},
    };
    for (const auto& [name, value] : variables) {
        environment_.push_back(std::make_unique<ScopedEnvironmentVariable>(name, value.c_str()));
    }
    environment_.push_back(std::make_unique<ScopedEnvironmentVariable>("DBUS_SESSION_BUS_ADDRESS", nullptr));
}

// Runs the script quietly into prefix() from the build folder, with extra switches appended and a
// 120-second limit.
ProcessResult InstallWorld::Install(const std::vector<std::string>& extra) const {
    std::vector<std::string> argv = {"bash",     kInstallScript.string(), "--from", BinaryFolder().string(),
                                     "--prefix", prefix().string(),       "--quiet"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return RunProcess(argv, {}, {}, std::chrono::seconds(120));
}

std::map<std::string, std::string> InstallWorld::Snapshot() const {
    std::map<std::string, std::string> entries;
    // Keys are paths relative to root_. Values are the lstat mode, then the link target or the
    // file content; folders get only the mode. E.g. "home/a" becomes "33188 text".
    for (auto it = std::filesystem::recursive_directory_iterator(root_);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const auto& path = it->path();
        if (path == registry()) {
            // The registry folder is skipped and not descended into; registry state is compared
            // through UserRegistry.
            it.disable_recursion_pending();
            continue;
        }
        struct stat status {};
        lstat(path.c_str(), &status);
        std::string what = std::to_string(status.st_mode) + " ";
        if (it->is_symlink()) {
            what += "-> " + std::filesystem::read_symlink(path).string();
        } else if (it->is_regular_file()) {
            what += ReadFile(path);
        }
        entries[std::filesystem::relative(path, root_).string()] = what;
    }
    return entries;
}

std::vector<std::string> InstallWorld::UserRegistry() const {
    std::vector<std::string> lines;
    DumpKey(HKEY_CURRENT_USER, L"", lines);
    // Sorting makes dumps comparable whatever order the enumeration returns.
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string InstallWorld::UserValue(const std::string& key, const std::string& name) {
    std::wstring data;
    if (Platform::RegGetValueW(HKEY_CURRENT_USER, Platform::WideFromUtf8(key), Platform::WideFromUtf8(name),
                               &data) != ERROR_SUCCESS) {
        // A missing key or value gives an empty string, the same as an empty value.
        return {};
    }
    return Platform::Utf8FromWide(data);
}

std::string InstallWorld::VersionIn(const std::filesystem::path& folder) {
    const auto result = RunProcess({(BinaryFolder() / "pelksetup").string(), "version", folder.string()});
    // If pelksetup fails, the version is empty.
    std::string version = result.exitCode == 0 ? result.out : "";
    while (!version.empty() && version.back() == '\n')
        version.pop_back();
    return version;
}

void MakeNewerBuild(const std::filesystem::path& folder) {
    // Copies the program files alone, then swaps in the PelkVersion.so for 3.1.0.25. It adds
    // pelksetup, which the script's copy does not include.
    const auto result = RunProcess({"bash", kInstallScript.string(), "--from", BinaryFolder().string(),
                                    "--prefix", folder.string(), "--files-only", "--quiet"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::filesystem::copy_file(
        std::filesystem::path(PELK_TEST_VERSION_FOLDER) / "3.1.0.25" / "PelkVersion.so",
        folder / "PelkVersion.so", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(BinaryFolder() / "pelksetup", folder / "pelksetup");
}

std::vector<std::string> ExpectedProgramFiles() {
    std::vector<std::string> names = {"7z.so",
                                      "PelkCompress",
                                      "PelkCompress.ico",
                                      "PelkCompressShellExt.so",
                                      "PelkCompressUpdater",
                                      "PelkShellHost",
                                      "PelkShellHost.so",
                                      "PelkVersion.so",
                                      "PelkunInstall",
                                      "pelkarc",
                                      "pelkcompress_menu.py",
                                      "skin"};
    // Sorted, so the tests can compare it directly against folder listings.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace PelkTest
