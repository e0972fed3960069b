/*
 * Maps between an archive's flat item list and the folder levels the window shows.
 * BuildArchiveLevel lists one level through a tree made for that call only. ArchiveIndicesForRows
 * expands selected rows into item indices by testing every item path against the selected folders.
 * NormalisedFolderPath gives those folders, and ArchiveHasFolder's argument, the one form the byte
 * comparisons in IsAtOrBelow expect. ParentLevel and IsArchiveFile work on names alone.
 */
#include "mainwindow/archivelevel.h"

#include <QFileInfo>
#include <algorithm>
#include <string>
#include <string_view>

#include "app/pathtext.h"
#include "engine/volumenames.h"
#include "mainwindow/archivetree.h"
#include "platform/text/utf.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Whether an item path (the item list's text) is `folder` (normalised, in the same text form, not
// empty) or lies below it, reading "\" as "/" and leaving out leading separators.
bool IsAtOrBelow(std::string_view path, std::string_view folder) {
    // Item paths may start with separators and the folder never does, so they are dropped before
    // comparing.
    while (!path.empty() && IsSeparator(path.front()))
        path.remove_prefix(1);
    if (path.size() < folder.size()) return false;
    for (size_t i = 0; i < folder.size(); ++i) {
        // Only the path side needs "\" read as "/"; the folder was normalised already.
        if ((path[i] == '\\' ? '/' : path[i]) != folder[i]) return false;
    }
    // The boundary check keeps "docsx" out of folder "docs". For path "\docs\img\a.png" and folder
    // "docs/img": the "\" is dropped, "docs\img" compares equal, and the next character is a
    // separator, so it is below.
    return path.size() == folder.size() || IsSeparator(path[folder.size()]);
}

// Converts to the item list's own text form, so folders and item paths compare byte for byte.
std::string ItemText(const QString& text) {
    return PelkArchive::ItemList::ItemTextFromWide(text.toStdWString());
}

}  // namespace

std::vector<ListItem> BuildArchiveLevel(const PelkArchive::ItemList& items, const QString& innerPrefix,
                                        const std::function<QString(const QString& name)>& fileType) {
    // A tree of its own needs items it shares: borrowed here, for this call only.
    const std::shared_ptr<const PelkArchive::ItemList> borrowed(&items, [](const PelkArchive::ItemList*) {});
    // The rows come back as values, so nothing returned refers to the borrowed list once the tree
    // is gone.
    return AllRows(*ArchiveTree::Make(borrowed, fileType)->Level(innerPrefix));
}

std::vector<std::uint32_t> ArchiveIndicesForRows(const RowSource& rows, const std::vector<size_t>& positions,
                                                 const PelkArchive::ItemList& items) {
    std::vector<std::uint32_t> indices;
    std::vector<std::string> folders;
    for (const size_t position : positions) {
        // A folder row without a folder item of its own has kNoIndex and adds nothing here; its
        // contents are still gathered below.
        if (const std::uint32_t index = rows.ArchiveIndex(position); index != ListItem::kNoIndex)
            indices.push_back(index);
        if (!rows.IsFolder(position)) continue;
        const ListItem row = rows.Row(position);
        // A folder row with an empty inner path adds no folder to match.
        if (!row.innerPath.isEmpty()) folders.push_back(ItemText(NormalisedFolderPath(row.innerPath)));
    }
    if (!folders.empty()) {
        // One pass over all items covers every selected folder. An item under two selected
        // folders, or a selected file inside a selected folder, is pushed twice here.
        for (size_t position = 0; position < items.size(); ++position) {
            const std::string_view path = items.PathText(position);
            if (std::any_of(folders.begin(), folders.end(),
                            [&](const std::string& folder) { return IsAtOrBelow(path, folder); }))
                indices.push_back(items.Record(position).index);
        }
    }
    // Sorting then removing neighbours leaves each index once, in ascending order.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

QString NormalisedFolderPath(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    qsizetype start = 0;
    while (start < path.size() && path[start] == QLatin1Char('/'))
        ++start;
    qsizetype end = path.size();
    // The `end > start` bound turns a path of only slashes into the empty root.
    while (end > start && path[end - 1] == QLatin1Char('/'))
        --end;
    return path.mid(start, end - start);
}

bool ArchiveHasFolder(const PelkArchive::ItemList& items, const QString& folder) {
    const std::string wanted = ItemText(NormalisedFolderPath(folder));
    // The empty name is the root, which always counts as present, even in an empty archive.
    if (wanted.empty()) return true;
    for (size_t position = 0; position < items.size(); ++position) {
        if (IsAtOrBelow(items.PathText(position), wanted)) return true;
    }
    return false;
}

QString ParentLevel(const QString& innerPrefix) {
    QString level = innerPrefix;
    // Without its trailing slash "a/b/" becomes "a/b": the last slash then gives "a/", and a
    // single "a" has none and gives the root.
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
