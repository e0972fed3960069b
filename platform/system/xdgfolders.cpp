#include "platform/system/xdgfolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/win32/lasterror.h"

namespace Platform {

namespace {

std::filesystem::path AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    return value;
}

bool Fail(int errnoValue) {
    SetLastErrorFromErrno(errnoValue);
    return false;
}

}  // namespace

std::filesystem::path HomeFolder() {
    if (auto home = AbsoluteVariable("HOME"); !home.empty()) return home;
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

std::filesystem::path RuntimeFolder() {
    auto folder = AbsoluteVariable("XDG_RUNTIME_DIR");
    return !folder.empty() && IsPrivateFolder(folder) ? folder : std::filesystem::path();
}

bool IsPrivateFolder(const std::filesystem::path& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool EnsurePrivateFolder(const std::filesystem::path& folder, unsigned mode) {
    if (folder.empty() || !folder.is_absolute()) return Fail(EINVAL);
    std::filesystem::path level;
    for (const auto& part : folder) {
        level /= part;
        if (::mkdir(level.c_str(), mode) != 0 && errno != EEXIST) return Fail(errno);
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return Fail(errno);
    if (!S_ISDIR(st.st_mode)) return Fail(ENOTDIR);
    if (st.st_uid != ::geteuid()) return Fail(EACCES);
    if ((st.st_mode & 07777) != mode && ::chmod(folder.c_str(), mode) != 0) return Fail(errno);
    return true;
}

}  // namespace Platform
