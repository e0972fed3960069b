#include "uninstaller/installfolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/xdgfolders.h"
#include "uninstaller/deletedirectory.h"
#include "uninstaller/productlayout.h"

namespace PelkUninstaller {

namespace {

// Folders of the system that hold other programs' files, besides every folder directly below "/".
constexpr const char* kSystemFolders[] = {
    "/usr/bin",       "/usr/sbin",        "/usr/lib",       "/usr/lib32", "/usr/lib64",     "/usr/libexec",
    "/usr/include",   "/usr/share",       "/usr/src",       "/usr/local", "/usr/local/bin", "/usr/local/sbin",
    "/usr/local/lib", "/usr/local/share", "/usr/local/opt", "/var/lib",   "/var/cache",     "/var/log",
    "/var/tmp",       "/var/opt",         "/run/user",      "/run/media"};

std::vector<std::filesystem::path> ProtectedFolders() {
    std::vector<std::filesystem::path> folders(std::begin(kSystemFolders), std::end(kSystemFolders));
    const auto home = Platform::HomeFolder();
    if (!home.empty()) {
        for (const char* below : {"", ".local", ".local/share", ".local/opt", ".local/bin", ".local/lib",
                                  ".config", ".cache", "bin", "opt", "Applications"})
            folders.push_back((home / below).lexically_normal());
    }
    for (const auto& folder : {Platform::DataHomeFolder(), Platform::ConfigHomeFolder()}) {
        if (!folder.empty()) folders.push_back(folder);
    }
    for (const auto& folder : Platform::UserFolders())
        folders.push_back(folder);
    return folders;
}

std::string WithoutTrailingSlash(std::string text) {
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    return WithoutTrailingSlash(a.lexically_normal().string()) ==
           WithoutTrailingSlash(b.lexically_normal().string());
}

// True when `folder` is `inner` or lies above it (removing it would remove `inner`).
bool Contains(const std::filesystem::path& folder, const std::filesystem::path& inner) {
    const std::string outer = WithoutTrailingSlash(folder.lexically_normal().string());
    const std::string within = WithoutTrailingSlash(inner.lexically_normal().string());
    return within == outer || within.starts_with(outer + "/");
}

bool IsRegularFile(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool MayRemoveWholeFolder(const std::filesystem::path& installDirectory) {
    const auto folder = installDirectory.lexically_normal();
    if (!folder.is_absolute() || folder == folder.root_path()) return false;
    // A folder directly below the root (/opt, /home, /tmp, ...) belongs to the system.
    if (std::distance(folder.begin(), folder.end()) <= 2) return false;
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    for (const auto& protectedFolder : ProtectedFolders()) {
        // The home folder and folders above it hold the user's files; so do the user folders.
        if (SameFolder(folder, protectedFolder) || Contains(folder, protectedFolder)) return false;
    }
    return IsRegularFile(folder / "PelkunInstall") && IsRegularFile(folder / "PelkCompress");
}

bool IsInstalledByPackageManager(const std::filesystem::path& installDirectory,
                                 const std::filesystem::path& packageFileList) {
    std::ifstream list(packageFileList);
    const std::string folder = WithoutTrailingSlash(installDirectory.lexically_normal().string());
    for (std::string line; std::getline(list, line);) {
        if (line == folder) return true;
    }
    return false;
}

void RemoveProductFiles(const std::filesystem::path& installDirectory) {
    for (const char* name : kProgramFiles)
        ::unlink((installDirectory / name).c_str());
    // The skin folder as the build lays it out; a folder of that name may also hold the user's own
    // files (a downloads folder), which stay.
    const auto skin = installDirectory / kSkinFolder;
    for (const char* folder : {"pelkcompress", "UnInstall", "icons"}) {
        struct stat status {};
        if (::lstat((skin / folder).c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            Pelk::deleteDirectory(skin / folder);
    }
    ::unlink((skin / "style.qss").c_str());
    ::rmdir(skin.c_str());
    ::rmdir(installDirectory.c_str());
}

void RemoveInstallFolder(const std::filesystem::path& installDirectory, bool whole) {
    if (whole) {
        Pelk::deleteDirectory(installDirectory);
    } else {
        RemoveProductFiles(installDirectory);
    }
}

}  // namespace PelkUninstaller
