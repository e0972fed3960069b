#include "uninstaller/deletedirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace Pelk {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> EntryNames(int folder) {
    std::vector<std::string> names;
    const int walker = ::dup(folder);
    if (walker < 0) return names;
    DIR* listing = ::fdopendir(walker);
    if (!listing) {
        ::close(walker);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    return names;
}

void RemoveContents(int folder) {
    // Names are read first: removing while reading may make the listing skip entries.
    for (const auto& name : EntryNames(folder)) {
        // Opened without following a link: a link (or a folder swapped for one) fails here and is
        // then removed as a file, never entered.
        const int child = ::openat(folder, name.c_str(), kFolderFlags);
        if (child >= 0) {
            RemoveContents(child);
            ::close(child);
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

}  // namespace

bool deleteDirectory(const std::filesystem::path& folder) {
    std::string path = folder.string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty()) return false;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return false;
    if (S_ISLNK(status.st_mode)) {
        ::unlink(path.c_str());
        return true;
    }
    const int root = ::open(path.c_str(), kFolderFlags);
    if (root < 0) return false;
    RemoveContents(root);
    ::close(root);
    ::rmdir(path.c_str());
    return true;
}

}  // namespace Pelk
