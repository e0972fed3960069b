#include "mainwindow/folderlisting.h"

#include <dirent.h>
#include <time.h>

#include <sys/stat.h>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <cstdio>
#include <cstring>

#include "mainwindow/rowordering.h"

namespace {

constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;

QString DateFromTimespec(const timespec& time) {
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(time.tv_sec) * 10000000ULL + time.tv_nsec / 100 + kUnixEpochTicks;
    return FormatListDate(ticks);
}

bool IsDrive(const QStorageInfo& volume) {
    const QString root = volume.rootPath();
    return root == QLatin1String("/") || root.startsWith(QLatin1String("/media/")) ||
           root.startsWith(QLatin1String("/mnt/")) || root.startsWith(QLatin1String("/run/media/"));
}

QString VolumeName(const QStorageInfo& volume) {
    if (!volume.displayName().isEmpty() && volume.displayName() != volume.rootPath())
        return volume.displayName();
    return volume.rootPath();
}

}  // namespace

bool SameFileObject(const QString& a, const QString& b) {
    struct stat first {
    }, second{};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

QString FormatListDate(std::uint64_t fileTime) {
    if (fileTime == 0) return {};
    // localtime_r and a fixed format: this runs once per row, and QDateTime's zone handling is slow.
    const time_t seconds =
        static_cast<time_t>((static_cast<std::int64_t>(fileTime) - kUnixEpochTicks) / 10000000);
    tm local{};
    if (!::localtime_r(&seconds, &local)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return QString::fromLatin1(text);
}

std::vector<ListItem> ListFolder(const QString& folder) {
    std::vector<ListItem> rows;
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory) return rows;
    const int directoryFd = ::dirfd(directory);
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    while (const dirent* entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        ListItem row;
        row.name = QFile::decodeName(entry->d_name);
        row.path = prefix + row.name;
        struct stat st {};
        const bool known = ::fstatat(directoryFd, entry->d_name, &st, 0) == 0;  // links followed
        row.isFolder = known && S_ISDIR(st.st_mode);
        row.type = row.isFolder ? QStringLiteral("文件夹") : FileTypeName(row.name);
        if (!row.isFolder) row.size = known ? static_cast<std::uint64_t>(st.st_size) : ListItem::kUnknownSize;
        if (known) row.modified = DateFromTimespec(st.st_mtim);
        rows.push_back(std::move(row));
    }
    ::closedir(directory);
    SortRows(rows);
    return rows;
}

std::vector<ListItem> ListDrives() {
    std::vector<ListItem> rows;
    ListItem up;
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
    if (volume.isValid() && QDir(volume.rootPath()) == QDir(path) && volume.rootPath() != QLatin1String("/"))
        return VolumeName(volume);
    return path;
}
