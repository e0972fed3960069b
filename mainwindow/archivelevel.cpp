#include "mainwindow/archivelevel.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <set>

#include "app/pathtext.h"
#include "engine/volumenames.h"
#include "mainwindow/rowordering.h"
#include "platform/text/utf.h"

namespace {

// "\" becomes "/" and leading "/" characters go.
QString NormalisedItemPath(const std::wstring& path) {
    QString normalised = QString::fromStdWString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    int start = 0;
    while (start < normalised.size() && normalised[start] == QLatin1Char('/'))
        ++start;
    return normalised.mid(start);
}

// Whether an item path (normalised) is `folder` (normalised, not empty) or lies below it.
bool IsAtOrBelow(const QString& path, const QString& folder) {
    return path.startsWith(folder) &&
           (path.size() == folder.size() || path[folder.size()] == QLatin1Char('/'));
}

QString CrcText(std::uint32_t crc) {
    return crc == 0 ? QString() : QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

class LevelBuilder {
public:
    LevelBuilder(const QString& prefix, const LevelRowDescriber& describe)
        : prefix_(prefix), describe_(describe) {}

    void Add(const PelkArchive::ArchiveItem& item) {
        QString path = QString::fromStdWString(item.path).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!prefix_.isEmpty()) {
            if (!path.startsWith(prefix_)) return;
            path.remove(0, prefix_.size());
        }
        int start = 0;
        while (start < path.size() && path[start] == QLatin1Char('/'))
            ++start;
        path.remove(0, start);
        if (path.isEmpty()) return;  // the level's own folder
        const int slash = path.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            if (item.isDirectory) {
                StoreFolderItem(Folder(path), item);
            } else {
                files_.push_back(FileRow(path, item));
            }
            return;
        }
        const QString component = path.left(slash);
        if (component.isEmpty()) return;
        ListItem& folder = Folder(component);
        if (item.isDirectory && path.size() == slash + 1) StoreFolderItem(folder, item);
    }

    std::vector<ListItem> Rows() && {
        std::vector<ListItem> rows = std::move(files_);
        for (auto& folder : folders_)
            rows.push_back(std::move(folder));
        SortRows(rows);
        return rows;
    }

private:
    ListItem& Folder(const QString& name) {
        const QString key = name.toCaseFolded();
        if (const auto it = folderIndex_.constFind(key); it != folderIndex_.constEnd()) return folders_[*it];
        ListItem row;
        row.name = name;
        row.type = QStringLiteral("文件夹");
        row.isFolder = true;
        row.innerPath = prefix_ + name + QLatin1Char('/');
        folderIndex_.insert(key, static_cast<int>(folders_.size()));
        folders_.push_back(std::move(row));
        return folders_.back();
    }

    void StoreFolderItem(ListItem& folder, const PelkArchive::ArchiveItem& item) {
        folder.modified = describe_.Date(item.modified);
        folder.archiveIndex = item.index;
    }

    ListItem FileRow(const QString& name, const PelkArchive::ArchiveItem& item) const {
        ListItem row;
        row.name = name;
        row.type = describe_.FileType(name);
        row.modified = describe_.Date(item.modified);
        row.method = QString::fromStdWString(item.method);
        row.crc = CrcText(item.crc);
        row.size = item.size;
        row.packedSize = item.packedSize;
        row.archiveIndex = item.index;
        row.innerPath = prefix_ + name;
        return row;
    }

    QString prefix_;
    const LevelRowDescriber& describe_;
    std::vector<ListItem> files_;
    std::vector<ListItem> folders_;
    QHash<QString, int> folderIndex_;
};

}  // namespace

std::vector<ListItem> BuildArchiveLevel(const std::vector<PelkArchive::ArchiveItem>& items,
                                        const QString& innerPrefix, const LevelRowDescriber& describe) {
    LevelBuilder builder(innerPrefix, describe);
    for (const auto& item : items)
        builder.Add(item);
    return std::move(builder).Rows();
}

std::vector<std::uint32_t> ArchiveIndicesForRows(const std::vector<const ListItem*>& rows,
                                                 const std::vector<PelkArchive::ArchiveItem>& items) {
    std::set<std::uint32_t> indices;
    std::vector<QString> folders;
    for (const ListItem* row : rows) {
        if (row->archiveIndex != ListItem::kNoIndex) indices.insert(row->archiveIndex);
        if (!row->isFolder || row->innerPath.isEmpty()) continue;
        folders.push_back(NormalisedFolderPath(row->innerPath));
    }
    if (!folders.empty()) {
        for (const auto& item : items) {
            const QString path = NormalisedItemPath(item.path);
            if (std::any_of(folders.begin(), folders.end(),
                            [&](const QString& folder) { return IsAtOrBelow(path, folder); }))
                indices.insert(item.index);
        }
    }
    return {indices.begin(), indices.end()};
}

QString NormalisedFolderPath(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    qsizetype start = 0;
    while (start < path.size() && path[start] == QLatin1Char('/'))
        ++start;
    qsizetype end = path.size();
    while (end > start && path[end - 1] == QLatin1Char('/'))
        --end;
    return path.mid(start, end - start);
}

bool ArchiveHasFolder(const std::vector<PelkArchive::ArchiveItem>& items, const QString& folder) {
    const QString wanted = NormalisedFolderPath(folder);
    if (wanted.isEmpty()) return true;
    return std::any_of(items.begin(), items.end(), [&](const PelkArchive::ArchiveItem& item) {
        return IsAtOrBelow(NormalisedItemPath(item.path), wanted);
    });
}

QString ParentLevel(const QString& innerPrefix) {
    QString level = innerPrefix;
    if (level.endsWith(QLatin1Char('/'))) level.chop(1);
    const int slash = level.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : level.left(slash + 1);
}

bool IsArchiveFile(const QString& path) {
    static const QStringList kExtensions = {"7z", "zip", "rar", "cab", "iso", "tar", "gz", "bz2",
                                            "xz", "wim", "arj", "lzh", "deb", "zst", "001"};
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    return kExtensions.contains(name.mid(dot + 1).toLower()) ||
           PelkArchive::IsVolumeSetMember(PathFromQString(path));
}
