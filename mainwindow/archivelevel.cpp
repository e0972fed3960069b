#include "mainwindow/archivelevel.h"

#include <QFileInfo>
#include <algorithm>
#include <set>

#include "app/pathtext.h"
#include "engine/volumenames.h"
#include "mainwindow/archivetree.h"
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

}  // namespace

std::vector<ListItem> BuildArchiveLevel(const std::vector<PelkArchive::ArchiveItem>& items,
                                        const QString& innerPrefix,
                                        const std::function<QString(const QString& name)>& fileType) {
    return ArchiveTree(items, fileType).Level(innerPrefix);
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
