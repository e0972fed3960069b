#include "mainwindow/archivetree.h"

#include <QHash>

#include "mainwindow/rowordering.h"

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

// An item path taken apart at its last component: the text before it and its name. A path that
// ends with separators names a folder.
struct PathParts {
    std::wstring_view parentText;
    std::wstring_view name;
    bool trailingSeparator = false;
};

PathParts SplitPath(std::wstring_view path) {
    size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1]))
        --end;
    size_t start = end;
    while (start > 0 && !IsSeparator(path[start - 1]))
        --start;
    return {path.substr(0, start), path.substr(start, end - start), end < path.size()};
}

QString FromView(std::wstring_view text) {
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::wstring_view ExtensionOf(std::wstring_view name) {
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring_view::npos || dot == 0 ? std::wstring_view() : name.substr(dot + 1);
}

}  // namespace

ArchiveTree::ArchiveTree(const std::vector<PelkArchive::ArchiveItem>& items, FileTypeOf fileType)
    : items_(items), fileType_(std::move(fileType)) {
    folders_.emplace_back();
    for (std::uint32_t position = 0; position < items.size(); ++position)
        Add(position);
}

void ArchiveTree::Add(std::uint32_t position) {
    const PelkArchive::ArchiveItem& item = items_[position];
    const PathParts parts = SplitPath(item.path);
    if (parts.name.empty()) return;  // nothing but separators
    if (parts.parentText != lastParentText_) {
        std::uint32_t parent = 0;
        size_t start = 0;
        const std::wstring_view text = parts.parentText;
        while (start < text.size()) {
            size_t end = start;
            while (end < text.size() && !IsSeparator(text[end]))
                ++end;
            if (end > start) parent = Child(parent, text.substr(start, end - start));
            start = end + 1;
        }
        lastParentText_.assign(text);
        lastParent_ = parent;
    }
    if (item.isDirectory) {
        folders_[Child(lastParent_, parts.name)].item = position;
    } else if (parts.trailingSeparator) {
        Child(lastParent_, parts.name);
    } else {
        folders_[lastParent_].files.push_back(position);
    }
}

std::uint32_t ArchiveTree::Child(std::uint32_t parent, std::wstring_view name) {
    if (const auto it = children_.find({parent, name}); it != children_.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(folders_.size());
    folders_.emplace_back().name.assign(name);
    folders_[parent].folders.push_back(id);
    children_.emplace(ChildKey{parent, folders_.back().name}, id);
    return id;
}

std::uint32_t ArchiveTree::Find(const QString& innerPrefix) const {
    std::uint32_t folder = 0;
    for (const QString& component : innerPrefix.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const std::wstring name = component.toStdWString();
        const auto it = children_.find({folder, name});
        if (it == children_.end()) return kNone;
        folder = it->second;
    }
    return folder;
}

std::vector<ListItem> ArchiveTree::Level(const QString& innerPrefix) const {
    std::vector<ListItem> rows;
    const std::uint32_t id = Find(innerPrefix);
    if (id == kNone) return rows;
    const Folder& folder = folders_[id];
    rows.reserve(folder.files.size() + folder.folders.size());
    // Folders first, as they are shown: a level listed in the order the rows are shown (as many
    // archives list their items) then needs no sorting at all. Folders named alike but for case
    // give one row: the first seen, with the last folder item of any of the names.
    QHash<QString, size_t> rowByFoldedName;
    std::vector<std::uint32_t> itemOfRow;  // by folder row
    for (const std::uint32_t child : folder.folders) {
        const Folder& sub = folders_[child];
        const QString name = FromView(sub.name);
        const QString key = name.toCaseFolded();
        size_t rowIndex = 0;
        if (const auto it = rowByFoldedName.constFind(key); it != rowByFoldedName.constEnd()) {
            rowIndex = *it;
        } else {
            rowIndex = rows.size();
            rowByFoldedName.insert(key, rowIndex);
            ListItem& row = rows.emplace_back();
            row.name = name;
            row.type = QStringLiteral("文件夹");
            row.isFolder = true;
            row.innerPath = innerPrefix + name + QLatin1Char('/');
            itemOfRow.push_back(kNone);
        }
        std::uint32_t& item = itemOfRow[rowIndex];
        if (sub.item != kNone && (item == kNone || sub.item > item)) item = sub.item;
    }
    for (size_t i = 0; i < itemOfRow.size(); ++i) {
        if (itemOfRow[i] == kNone) continue;
        ListItem& row = rows[i];
        row.modified = items_[itemOfRow[i]].modified;
        row.archiveIndex = items_[itemOfRow[i]].index;
    }
    std::wstring extension;
    const QString* type = nullptr;
    const std::wstring* methodText = nullptr;
    const QString* method = nullptr;
    for (const std::uint32_t position : folder.files) {
        const PelkArchive::ArchiveItem& item = items_[position];
        const PathParts parts = SplitPath(item.path);
        ListItem& row = rows.emplace_back();
        row.name = FromView(parts.name);
        // Neighbouring items mostly share their extension and method: looked up only on a change.
        if (const std::wstring_view ext = ExtensionOf(parts.name); !type || ext != extension) {
            extension.assign(ext);
            auto found = typeByExtension_.find(extension);
            if (found == typeByExtension_.end())
                found = typeByExtension_.emplace(extension, fileType_(row.name)).first;
            type = &found->second;
        }
        row.type = *type;
        row.modified = item.modified;
        if (!method || item.method != *methodText) {
            auto found = methods_.find(item.method);
            if (found == methods_.end())
                found = methods_.emplace(item.method, QString::fromStdWString(item.method)).first;
            methodText = &found->first;
            method = &found->second;
        }
        row.method = *method;
        row.crc = item.crc;
        row.size = item.size;
        row.packedSize = item.packedSize;
        row.archiveIndex = item.index;
        row.innerPath = innerPrefix.isEmpty() ? row.name : innerPrefix + row.name;
    }
    SortRows(rows);
    return rows;
}
