/*
 * Resolves per-user folders from environment variables, then the password database, then fixed
 * names under the home folder, and creates or checks folders only the current user may use.
 * Nothing is cached: each call reads the environment and user-dirs.dirs again. An empty path is
 * how every lookup says no folder is known. EnsurePrivateFolder reports failures through the
 * thread's last error.
 */
#include "platform/system/xdgfolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/lasterror.h"

namespace Platform {

namespace {

// A missing or relative value gives an empty path, which callers treat as unset; HOME=home/u is
// ignored.
std::filesystem::path AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    return value;
}

// Lets each failure path record the mapped errno and return false in one statement.
bool Fail(int errnoValue) {
    SetLastErrorFromErrno(errnoValue);
    return false;
}

}  // namespace

std::filesystem::path HomeFolder() {
    if (auto home = AbsoluteVariable("HOME"); !home.empty()) return home;
    // 16384 bytes is the fixed room for the entry's strings; if getpwuid_r needs more it fails and
    // the home stays empty.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    if (!found->pw_dir || found->pw_dir[0] != '/') return {};
    return found->pw_dir;
}

std::filesystem::path DataHomeFolder() {
    if (auto dataHome = AbsoluteVariable("XDG_DATA_HOME"); !dataHome.empty()) return dataHome;
    const auto home = HomeFolder();
    return home.empty() ? home : home / ".local" / "share";
}

std::filesystem::path ConfigHomeFolder() {
    if (auto configHome = AbsoluteVariable("XDG_CONFIG_HOME"); !configHome.empty()) return configHome;
    const auto home = HomeFolder();
    return home.empty() ? home : home / ".config";
}

namespace {

// The lines NAME="$HOME/..." or NAME="/..." of user-dirs.dirs, as paths.
std::vector<std::pair<std::string, std::filesystem::path>> UserDirsEntries() {
    std::vector<std::pair<std::string, std::filesystem::path>> entries;
    const auto home = HomeFolder();
    std::ifstream file(ConfigHomeFolder() / "user-dirs.dirs");
    // A missing file leaves the stream failed, so the loop never runs and no entries come back.
    for (std::string line; std::getline(file, line);) {
        const auto equals = line.find('=');
        if (line.starts_with('#') || equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        std::filesystem::path path;
        if (value.starts_with("$HOME/") && !home.empty()) {
            // substr(6) drops "$HOME/": with home /home/u, "$HOME/Music" becomes /home/u/Music.
            path = home / value.substr(6);
        } else if (value.starts_with('/')) {
            path = value;
        } else {
            // Values relative to anything else, or "$HOME/..." with no known home, are skipped.
            continue;
        }
        // lexically_normal folds "." and ".." without touching the disk: /home/u/./Docs becomes
        // /home/u/Docs.
        entries.emplace_back(line.substr(0, equals), path.lexically_normal());
    }
    return entries;
}

}  // namespace

std::filesystem::path DesktopFolder() {
    if (auto desktop = AbsoluteVariable("XDG_DESKTOP_DIR"); !desktop.empty()) return desktop;
    // When the file repeats the name, the first line wins.
    for (const auto& [name, path] : UserDirsEntries()) {
        if (name == "XDG_DESKTOP_DIR") return path;
    }
    const auto home = HomeFolder();
    return home.empty() ? home : home / "Desktop";
}

std::vector<std::filesystem::path> UserFolders() {
    std::vector<std::filesystem::path> folders;
    if (auto desktop = DesktopFolder(); !desktop.empty()) folders.push_back(desktop);
    // Entries are appended as found and may repeat the desktop or the fixed names below; the
    // result is a list, not a set.
    for (const auto& entry : UserDirsEntries())
        folders.push_back(entry.second);
    if (const auto home = HomeFolder(); !home.empty()) {
        for (const char* name :
             {"Desktop", "Downloads", "Documents", "Music", "Pictures", "Videos", "Public", "Templates"})
            folders.push_back(home / name);
    }
    return folders;
}

std::filesystem::path RuntimeFolder() {
    auto folder = AbsoluteVariable("XDG_RUNTIME_DIR");
    return !folder.empty() && IsPrivateFolder(folder) ? folder : std::filesystem::path();
}

bool IsPrivateFolder(const std::filesystem::path& folder) {
    struct stat st {};
    // lstat, not stat, so a symbolic link to a folder is refused rather than followed.
    if (::lstat(folder.c_str(), &st) != 0) return false;
    // 077 covers every group and other bit: mode 0700 passes, 0750 fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool EnsurePrivateFolder(const std::filesystem::path& folder, unsigned mode) {
    if (folder.empty() || !folder.is_absolute()) return Fail(EINVAL);
    std::filesystem::path level;
    // Levels are created from the root down and EEXIST is accepted at each; a last level that
    // exists but is no folder is caught below.
    for (const auto& part : folder) {
        level /= part;
        if (::mkdir(level.c_str(), mode) != 0 && errno != EEXIST) return Fail(errno);
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return Fail(errno);
    if (!S_ISDIR(st.st_mode)) return Fail(ENOTDIR);
    if (st.st_uid != ::geteuid()) return Fail(EACCES);
    // 07777 also compares setuid, setgid and sticky bits; chmod runs only on a difference, so an
    // existing 0755 folder becomes 0700.
    if ((st.st_mode & 07777) != mode && ::chmod(folder.c_str(), mode) != 0) return Fail(errno);
    return true;
}

}  // namespace Platform
