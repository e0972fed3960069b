/*
 * Builds, under a temporary root, the state an installed product leaves for a user, puts other
 * programs' state beside it, and starts look-alike processes for the uninstaller to find. Install
 * writes the product's files, symlinks, registry values in both hives, desktop entries, icons,
 * MIME associations and user timer units. AddBystanders puts other programs' items in the same
 * places, so a snapshot taken after it shows that they survive. Registry values go through the
 * Platform registry layer, and MachineKeys flattens the machine hive into sorted "path|name=data"
 * lines for comparison. Each spawned process is recorded so the destructor can kill and reap it.
 */
#include "tests/uninstaller/uninstallworld.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/registry/registry.h"
#include "platform/text/utf.h"

// posix_spawn is given the test process's own environment through environ.
extern char** environ;

namespace PelkTest {

namespace {

constexpr char kHandlerClsid[] = "{7E42C6EE-8C34-42AD-A3FA-243E9A6F5C17}";

// If the create fails, ASSERT_EQ reports the key and ends this helper before any value is written.
// On success the value is stored as a string and the handle is closed.
void SetValue(HKEY hive, const std::string& key, const std::string& name, const std::string& data) {
    HKEY handle = nullptr;
    ASSERT_EQ(Platform::RegCreateKeyExW(hive, Platform::WideFromUtf8(key), KEY_ALL_ACCESS, &handle),
              ERROR_SUCCESS)
        << key;
    Platform::RegSetValueExW(handle, Platform::WideFromUtf8(name), REG_SZ, Platform::WideFromUtf8(data));
    Platform::RegCloseKey(handle);
}

void Link(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(target, link);
}

// Values are listed before subkeys. The child names are gathered and the key is closed before
// recursing, so no handle stays open during the recursion. At the hive root the path is empty, so
// a child's path is its bare name with no leading backslash, and a key that cannot be opened adds
// nothing.
void DumpKey(HKEY hive, const std::wstring& path, std::vector<std::string>& lines) {
    HKEY key = nullptr;
    if (Platform::RegOpenKeyExW(hive, path, KEY_READ, &key) != ERROR_SUCCESS) return;
    std::wstring name, data;
    for (DWORD index = 0; Platform::RegEnumValueW(key, index, &name, &data) == ERROR_SUCCESS; ++index)
        lines.push_back(Platform::Utf8FromWide(path + L"|" + name + L"=" + data));
    std::vector<std::wstring> children;
    for (DWORD index = 0; Platform::RegEnumKeyExW(key, index, &name) == ERROR_SUCCESS; ++index)
        children.push_back(name);
    Platform::RegCloseKey(key);
    for (const auto& child : children)
        DumpKey(hive, path.empty() ? child : path + L"\\" + child, lines);
}

// The registry of an install: the handler's registration, the main program's path, the uninstall
// entry, and verbs of the product's names that an older version may have left.
void InstallKeys(HKEY hive, const std::filesystem::path& folder) {
    // The handler's class key and its InprocServer32 path point at the shell extension inside the
    // folder. The same class id is also approved and registered as the context-menu handler for
    // all files and for directories.
    const std::string clsid = std::string("Software\\Classes\\CLSID\\") + kHandlerClsid;
    SetValue(hive, clsid, "", "PelkCompress Shell Extension");
    SetValue(hive, clsid + "\\InprocServer32", "", (folder / "PelkCompressShellExt.so").string());
    SetValue(hive, "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved", kHandlerClsid,
             "PelkCompress Shell Extension");
    for (const char* type : {"*", "Directory"})
        SetValue(hive,
                 std::string("Software\\Classes\\") + type + "\\shellex\\ContextMenuHandlers\\PelkCompress",
                 "", kHandlerClsid);
    SetValue(hive, "Software\\Classes\\Folder\\shell\\PelkCompressAdd\\command", "", "add");
    SetValue(hive, "Software\\Classes\\*\\shell\\PelkCompressAddZip", "", "zip");
    SetValue(hive, "Software\\Classes\\SystemFileAssociations\\.zip\\shell\\PelkCompressExtractHere", "",
             "here");
    SetValue(hive, "Software\\Classes\\CompressedFolder\\shell\\PelkCompressArchiveOpen", "", "open");
    // MyZip also holds the bystander's open command, so only the product's verb under it may go.
    // ZipProgId names RecordedZip, the class holding another product verb.
    SetValue(hive, "Software\\Classes\\MyZip\\shell\\PelkCompressExtractFolder\\command", "", "folder");
    SetValue(hive, "Software\\Classes\\RecordedZip\\shell\\PelkCompressExtractDialog", "", "dialog");
    SetValue(hive, "Software\\PelkCompress\\ContextMenu", "AppPath", (folder / "PelkCompress").string());
    SetValue(hive, "Software\\PelkCompress\\ContextMenu", "ZipProgId", "RecordedZip");
    const std::string entry =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{0E8D33DA-EB3B-2224-8303-KK91012456AF}";
    // The uninstall entry has nested subkeys, two levels deep under Details, so removing it means
    // removing a tree.
    SetValue(hive, entry, "DisplayName", "Pelk压缩");
    SetValue(hive, entry + "\\Details\\Deeper", "Note", "a subkey of a subkey");
    SetValue(hive, entry + "\\Other", "Note", "another subkey");
}

// Keys of other programs in the same places.
void BystanderKeys(HKEY hive) {
    // .zip maps to MyZip, the class under which InstallKeys also puts a product verb.
    SetValue(hive, "Software\\Classes\\.zip", "", "MyZip");
    SetValue(hive, "Software\\Classes\\MyZip\\shell\\open\\command", "", "other-program %1");
    SetValue(hive, "Software\\Classes\\*\\shellex\\ContextMenuHandlers\\Other", "", "{other}");
    SetValue(hive, "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved", "{other}",
             "Other");
    SetValue(hive, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OtherProgram", "DisplayName",
             "Other");
    // This value sits under the product's own Software key but outside ContextMenu, so it must
    // stay while ContextMenu goes.
    SetValue(hive, "Software\\PelkCompress\\Settings", "Kept", "yes");
}

}  // namespace

std::filesystem::path LookalikeProgram() {
    return PELK_LOOKALIKE_PROGRAM;
}

// installFolder_ can be initialised from world_ because world_ is declared first and is therefore
// built first. An empty argument gives world_.prefix().
UninstallWorld::UninstallWorld(const std::filesystem::path& root, std::filesystem::path installFolder)
    : world_(root), installFolder_(installFolder.empty() ? world_.prefix() : std::move(installFolder)) {}

UninstallWorld::~UninstallWorld() {
    // Each process StartLookalike started is killed and waited for, so none of them outlives the
    // world.
    for (pid_t pid : started_) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

void UninstallWorld::AddBystanders() {
    BystanderKeys(HKEY_CURRENT_USER);
    BystanderKeys(HKEY_LOCAL_MACHINE);
    // The user's choice for .zip exists only in the user's hive.
    SetValue(HKEY_CURRENT_USER,
             "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.zip\\UserChoice", "ProgId",
             "MyZip");
    const auto data = world_.dataHome();
    const auto config = world_.configHome();
    WriteFile(data / "nautilus-python" / "extensions" / "other_menu.py", "# another provider\n");
    WriteFile(data / "applications" / "other.desktop", "[Desktop Entry]\nName=Other\n");
    // The icon theme's folders are shared: the install makes what is missing and they stay.
    for (const char* size : {"16x16", "32x32", "48x48", "128x128", "256x256", "scalable"})
        std::filesystem::create_directories(data / "icons" / "hicolor" / size / "apps");
    WriteFile(data / "icons" / "hicolor" / "48x48" / "apps" / "other.png", "png");
    // This file sits beside the cache folder, under the product's data folder, so the cache may be
    // removed but not its parent.
    WriteFile(data / "PelkCompress" / "notes.txt", "the user's own file beside the cache");
    WriteFile(world_.desktop() / "notes.txt", "on the desktop");
    WriteFile(config / "PelkCompress" / "settings.json", "{}\n");
    WriteFile(config / "mimeapps.list",
              "[Default Applications]\ntext/plain=editor.desktop\n\n[Added Associations]\n"
              "application/zip=other.desktop;\n");
    // Another program's enabled timer, linked the same way as the product's timers in Install.
    WriteFile(units() / "other.timer", "[Timer]\n");
    Link(units() / "other.timer", units() / "timers.target.wants" / "other.timer");
    // A sibling of the install folder, which must remain when the install folder is removed.
    WriteFile(installFolder_.parent_path() / "OtherProgram" / "program", "another program");
}

void UninstallWorld::Install(const std::filesystem::path& uninstaller) {
    const auto& d = installFolder_;
    std::filesystem::create_directories(d);
    // The two programs are copies of the look-alike, so StartLookalike can run them from their
    // installed paths.
    for (const char* program : {"PelkCompress", "PelkCompressUpdater"})
        std::filesystem::copy_file(LookalikeProgram(), d / program);
    for (const char* name : {"PelkCompressShellExt.so", "PelkVersion.so", "PelkCompress.ico", "pelkarc",
                             "PelkShellHost", "PelkShellHost.so", "pelkcompress_menu.py"})
        WriteFile(d / name, std::string("the product's ") + name);
    // 7z.so is a link to the engine library outside the folder.
    std::filesystem::create_symlink(EngineLibraryPath(), d / "7z.so");
    WriteFile(d / "skin" / "UnInstall" / "skin.xml", "<ui/>");
    WriteFile(d / "skin" / "pelkcompress" / "main.xml", "<ui/>");
    if (uninstaller.empty()) {
        WriteFile(d / "PelkunInstall", "the uninstaller");
    } else {
        std::filesystem::copy_file(uninstaller, d / "PelkunInstall");
    }

    InstallKeys(HKEY_CURRENT_USER, d);
    InstallKeys(HKEY_LOCAL_MACHINE, d);

    const auto data = world_.dataHome();
    // The file-manager extension is linked into place rather than copied.
    Link(d / "pelkcompress_menu.py", data / "nautilus-python" / "extensions" / "pelkcompress_menu.py");
    const std::string entry =
        "[Desktop Entry]\nType=Application\nName=Pelk压缩\nExec=" + (d / "PelkCompress").string() +
        " %f\nMimeType=application/x-7z-compressed;\n";
    WriteFile(world_.applicationEntry(), entry);
    WriteFile(world_.desktop() / "Pelk压缩.desktop", entry);
    for (const char* size : {"16x16", "32x32", "48x48", "128x128", "256x256"})
        WriteFile(data / "icons" / "hicolor" / size / "apps" / "pelkcompress.png", "png");
    WriteFile(data / "icons" / "hicolor" / "scalable" / "apps" / "pelkcompress.svg", "<svg/>");
    WriteFile(cache() / "PelkCompressSetup-3.1.0.25", "a downloaded package");
    WriteFile(cache() / "updatecfg.ini", "[update]\n");

    const auto list = world_.configHome() / "mimeapps.list";
    // Reuses the list AddBystanders wrote, so its other entries must survive the uninstall.
    // Without bystanders, a skeleton with both section headers is used.
    std::string associations = std::filesystem::exists(list) ? ReadFile(list) : "";
    const std::string id = kDesktopId;
    if (associations.empty()) associations = "[Default Applications]\n\n[Added Associations]\n";
    const auto added = associations.find("[Added Associations]\n");
    // 21 is the length of "[Added Associations]\n", so the new line goes directly after that
    // header.
    associations.insert(added + 21, "application/x-7z-compressed=" + id + ";\n");
    const std::string other = "application/zip=other.desktop;";
    // "application/zip=other.desktop;" becomes "application/zip=other.desktop;" followed by the id
    // and ";". This makes a shared line from which the uninstall must take out only the product's
    // id.
    if (const auto zip = associations.find(other); zip != std::string::npos)
        associations.insert(zip + other.size(), id + ";");
    // 23 is the length of "[Default Applications]\n". The header is searched for again, after the
    // earlier inserts.
    associations.insert(associations.find("[Default Applications]\n") + 23,
                        "application/x-7z-compressed=" + id + "\n");
    WriteFile(list, associations);

    for (const char* unit : {"PelkCompressUpdater.service", "PelkCompressUpdater.timer",
                             "PelkCompressUpdaterLoop.service", "PelkCompressUpdaterLoop.timer"})
        WriteFile(units() / unit, "[Unit]\n");
    // Linking the two timers into timers.target.wants matches what enabled timers look like; the
    // silent uninstall disables them through systemctl.
    for (const char* timer : {"PelkCompressUpdater.timer", "PelkCompressUpdaterLoop.timer"})
        Link(units() / timer, units() / "timers.target.wants" / timer);
}

std::vector<std::string> UninstallWorld::MachineKeys() const {
    std::vector<std::string> lines;
    // Starts at the hive root. Sorting makes the result independent of the order in which keys are
    // enumerated.
    DumpKey(HKEY_LOCAL_MACHINE, L"", lines);
    std::sort(lines.begin(), lines.end());
    return lines;
}

pid_t UninstallWorld::StartLookalike(const std::filesystem::path& path, bool ignoreTerm) {
    // Paths inside an installed folder already hold the look-alike. Any other path gets a copy,
    // along with its folders.
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::copy_file(LookalikeProgram(), path);
    }
    std::vector<std::string> argv = {path.string()};
    if (ignoreTerm) argv.push_back("--ignore-term");
    std::vector<char*> arguments;
    // posix_spawn needs a null-terminated array of char pointers. They point into argv's strings,
    // which outlive the call.
    for (auto& argument : argv)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    pid_t pid = 0;
    // On failure the test is marked failed and 0 is returned, and nothing is recorded for the
    // destructor.
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << path;
        return 0;
    }
    // The pid is recorded at once, before the wait, so the destructor ends the process even if it
    // never becomes ready.
    started_.push_back(pid);
    // Ready once it runs as that file and, when asked, ignores SIGTERM (bit 15 of SigIgn).
    const auto procFolder = std::filesystem::path("/proc") / std::to_string(pid);
    const auto ready = [&] {
        std::error_code error;
        // Until the child has executed the file, /proc/<pid>/exe still names the test program, so
        // a match marks the exec as done. A read error gives an empty path, which counts as not
        // ready.
        if (std::filesystem::read_symlink(procFolder / "exe", error) != path) return false;
        if (!ignoreTerm) return true;
        std::ifstream status(procFolder / "status");
        for (std::string line; std::getline(status, line);) {
            // SigIgn is a hexadecimal mask in which signal n is bit n-1, so SIGTERM, signal 15, is
            // 1ULL << 14. substr(7) drops "SigIgn:", and stoull skips the whitespace before the
            // digits.
            if (line.starts_with("SigIgn:"))
                return (std::stoull(line.substr(7), nullptr, 16) & (1ULL << 14)) != 0;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits at most 10 seconds. The final check reports a child that never became ready, but its
    // pid is still returned.
    while (!ready() && std::chrono::steady_clock::now() < deadline)
        ::usleep(1000);  // polls the child's start, not a fixed wait
    EXPECT_TRUE(ready()) << path;
    return pid;
}

bool UninstallWorld::IsRunning(pid_t pid) {
    // The stat line reads "pid (name) state ...", so the state is two characters after the last
    // ')'. rfind is used because the name itself may contain ')'. A missing file, as after
    // reaping, means not running, and 'Z' marks a zombie.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

std::filesystem::path UninstallWorld::RecordingSystemctl() const {
    const auto program = world_.root() / "tools" / "systemctl";
    // The script appends all its arguments, joined by spaces, as one line of systemctlLog().
    WriteFile(program, "#!/bin/sh\necho \"$*\" >>\"" + systemctlLog().string() + "\"\n");
    // 0755 makes the script executable, since it is run by its path.
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    return program;
}

}  // namespace PelkTest
