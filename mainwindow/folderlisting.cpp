/*
 * Builds the rows of a folder listing by reading the directory with POSIX calls, stat-ing each
 * entry through the directory's descriptor and sorting the result with SortRows. Builds the drive
 * list from Qt's mounted volumes, and picks display names for folders. Paths are compared by
 * device and inode through SameFileObject, so differently written paths to one folder still match.
 */
#include "mainwindow/folderlisting.h"

#include <dirent.h>
#include <time.h>

#include <sys/stat.h>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <cstring>

#include "mainwindow/rowordering.h"

namespace {

constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;

// Seconds times 10,000,000 plus nanoseconds divided by 100 gives 100-nanosecond ticks, which
// kUnixEpochTicks shifts into the FILETIME ticks that ListItem::modified holds. For example,
// tv_sec 2 and tv_nsec 350 give 20,000,003 + kUnixEpochTicks, and the remainder below 100 ns is
// dropped.
std::uint64_t TicksFromTimespec(const timespec& time) {
    return static_cast<std::uint64_t>(time.tv_sec) * 10000000ULL + time.tv_nsec / 100 + kUnixEpochTicks;
}

// Only the root file system and volumes mounted under /media/, /mnt/ or /run/media/ count as
// drives; every other mount is left out of the drive list.
bool IsDrive(const QStorageInfo& volume) {
    const QString root = volume.rootPath();
    return root == QLatin1String("/") || root.startsWith(QLatin1String("/media/")) ||
           root.startsWith(QLatin1String("/mnt/")) || root.startsWith(QLatin1String("/run/media/"));
}

// Falls back to the mount path when the volume has no display name or reports its root path as its
// name.
QString VolumeName(const QStorageInfo& volume) {
    if (!volume.displayName().isEmpty() && volume.displayName() != volume.rootPath())
        return volume.displayName();
    return volume.rootPath();
}

}  // namespace

bool SameFileObject(const QString& a, const QString& b) {
    struct stat first {
    }, second{};
    // The && chain stops at the first failing stat, so a path that is missing or can't be stat-ed
    // makes the result false even when both texts are equal.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::vector<ListItem> ListFolder(const QString& folder) {
    std::vector<ListItem> rows;
    // A folder that can't be opened gives an empty list, the same as an empty folder.
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory) return rows;
    const int directoryFd = ::dirfd(directory);
    // The separator is added only when missing, so "/" with "etc" gives "/etc" and not "//etc".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    while (const dirent* entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        ListItem row;
        row.name = QFile::decodeName(entry->d_name);
        row.path = prefix + row.name;
        struct stat st {};
        // Stat-ing relative to the open directory avoids rebuilding the full path. A link to a
        // folder is listed as a folder, and a dangling link is kept with an unknown size and
        // modified time 0.
        const bool known = ::fstatat(directoryFd, entry->d_name, &st, 0) == 0;  // links followed
        row.isFolder = known && S_ISDIR(st.st_mode);
        row.type = row.isFolder ? QStringLiteral("文件夹") : FileTypeName(row.name);
        // Folders keep size 0; only files whose stat failed get kUnknownSize.
        if (!row.isFolder) row.size = known ? static_cast<std::uint64_t>(st.st_size) : ListItem::kUnknownSize;
        if (known) row.modified = TicksFromTimespec(st.st_mtim);
        rows.push_back(std::move(row));
    }
    ::closedir(directory);
    SortRows(rows);
    return rows;
}

std::vector<ListItem> ListDrives() {
    std::vector<ListItem> rows;
    ListItem up;
    // This first row has no path, and callers can tell it from a drive by that;
    // LocationPopup::Build skips it this way.
    up.name = QStringLiteral("..(上级目录)");
    up.type = QStringLiteral("系统文件夹");
    up.isFolder = true;
    rows.push_back(up);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || !IsDrive(volume)) continue;
        ListItem row;
        row.path = volume.rootPath();
        row.name = VolumeName(volume);
        row.type = QStringLiteral("磁盘");
        row.isFolder = true;
        rows.push_back(std::move(row));
    }
    return rows;
}

QString FolderDisplayName(const QString& path) {
    if (path.isEmpty()) return {};
    const std::pair<QStandardPaths::StandardLocation, const char*> known[] = {
        {QStandardPaths::DesktopLocation, "桌面"},
        {QStandardPaths::DocumentsLocation, "文档"},
        {QStandardPaths::DownloadLocation, "下载"},
    };
    for (const auto& [location, name] : known) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && SameFileObject(folder, path)) return QString::fromUtf8(name);
    }
    const QStorageInfo volume(path);
    // Comparing QDir objects tells whether the path is the mount point itself. The root file
    // system is excluded, so "/" is shown as the path.
    if (volume.isValid() && QDir(volume.rootPath()) == QDir(path) && volume.rootPath() != QLatin1String("/"))
        return VolumeName(volume);
    return path;
}
