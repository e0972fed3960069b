#include "mainwindow/archivetree.h"

#include <QHash>
#include <algorithm>

#include "mainwindow/rowordering.h"

using PelkArchive::ItemList;
using PelkArchive::ItemRecord;

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// An item path taken apart at its last component: the text before it and its name. A path that
// ends with separators names a folder.
struct PathParts {
    std::string_view parentText;
    std::string_view name;
    bool trailingSeparator = false;
};

PathParts SplitPath(std::string_view path) {
    size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1]))
        --end;
    size_t start = end;
    while (start > 0 && !IsSeparator(path[start - 1]))
        --start;
    return {path.substr(0, start), path.substr(start, end - start), end < path.size()};
}

std::string_view ExtensionOf(std::string_view name) {
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1);
}

// An item text (the item list's form) as a QString.
QString QStringFromItemText(std::string_view text) {
    if (IsAscii(text)) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return QString::fromStdWString(ItemList::WideFromItemText(text));
}

// The last component of an item path (trailing separators left out).
std::string_view ItemName(std::string_view path) {
    return SplitPath(path).name;
}

// As NameLess on the rows' names (mainwindow/rowordering.cpp): answered from the bytes where the
// names differ in ASCII characters before any other, else by the QString comparison.
bool ItemNameLess(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        auto p = static_cast<unsigned char>(a[i]), q = static_cast<unsigned char>(b[i]);
        if (p >= 0x80 || q >= 0x80)
            return QString::compare(QStringFromItemText(a), QStringFromItemText(b), Qt::CaseInsensitive) < 0;
        if (p >= 'A' && p <= 'Z') p += 'a' - 'A';
        if (q >= 'A' && q <= 'Z') q += 'a' - 'A';
        if (p != q) return p < q;
    }
    return a.size() < b.size();
}

}  // namespace

// A level: its folder rows made when it is listed, its files the folder's positions in the item
// list, in the order shown (the tree keeps them, a level only refers to them).
class ArchiveTree::LevelRows : public RowSource {
public:
    LevelRows(std::shared_ptr<const ArchiveTree> tree, const Folder& folder, QString prefix,
              std::vector<ListItem> folders)
        : tree_(std::move(tree)), folder_(folder), prefix_(std::move(prefix)), folders_(std::move(folders)) {}

    size_t Count() const override { return folders_.size() + Files().size(); }

    ListItem Row(size_t position) const override {
        if (position < folders_.size()) return folders_[position];
        const std::uint32_t item = Files()[position - folders_.size()];
        const ItemRecord& record = tree_->items_->Record(item);
        const std::string_view name = ItemName(tree_->items_->PathText(item));
        ListItem row;
        row.name = QStringFromItemText(name);
        row.type = tree_->TypeOf(name);
        row.modified = record.modified;
        row.method = tree_->MethodOf(record.method);
        row.crc = record.crc;
        row.size = record.size;
        row.packedSize = record.packedSize;
        row.archiveIndex = record.index;
        row.innerPath = prefix_ + row.name;
        return row;
    }

    bool IsFolder(size_t position) const override { return position < folders_.size(); }
    std::uint32_t ArchiveIndex(size_t position) const override {
        if (position < folders_.size()) return folders_[position].archiveIndex;
        return tree_->items_->Record(Files()[position - folders_.size()]).index;
    }
    bool IsArchiveRow(size_t) const override { return true; }

    bool Passes(size_t position, RowFilter& filter) const override {
        if (position < folders_.size()) return filter.Matches(folders_[position]);
        return FilePasses(Files()[position - folders_.size()], filter);
    }

    // The files are matched in the order the item list keeps them, which is the order of their
    // memory: a level sorted out of that order would otherwise read a million records and names at
    // random. The answers are then read in the order shown.
    std::vector<std::uint32_t> Matching(RowFilter& filter) const override {
        std::vector<std::uint32_t> shown;
        for (std::uint32_t row = 0; row < folders_.size(); ++row) {
            if (filter.Matches(folders_[row])) shown.push_back(row);
        }
        const auto first = static_cast<std::uint32_t>(folders_.size());
        if (folder_.sortedFiles.empty()) {
            for (std::uint32_t i = 0; i < folder_.files.size(); ++i) {
                if (FilePasses(folder_.files[i], filter)) shown.push_back(first + i);
            }
            return shown;
        }
        std::vector<bool> passes(tree_->items_->size());
        for (const std::uint32_t item : folder_.files)
            passes[item] = FilePasses(item, filter);
        for (std::uint32_t i = 0; i < folder_.sortedFiles.size(); ++i) {
            if (passes[folder_.sortedFiles[i]]) shown.push_back(first + i);
        }
        return shown;
    }

private:
    const std::vector<std::uint32_t>& Files() const {
        return folder_.sortedFiles.empty() ? folder_.files : folder_.sortedFiles;
    }

    // The name goes into one buffer used for every row, so a search of a million rows allocates
    // nothing per row.
    bool FilePasses(std::uint32_t item, RowFilter& filter) const {
        const ItemRecord& record = tree_->items_->Record(item);
        const std::string_view name = ItemName(tree_->items_->PathText(item));
        if (IsAscii(name)) {
            name_.resize(static_cast<qsizetype>(name.size()));
            QChar* out = name_.data();
            for (const char c : name)
                *out++ = QLatin1Char(c);
        } else {
            name_ = QStringFromItemText(name);
        }
        return filter.Matches(name_, tree_->TypeOf(name), record.modified, tree_->MethodOf(record.method),
                              record.crc, {});
    }

    std::shared_ptr<const ArchiveTree> tree_;  // keeps `folder_` and the item list alive
    const Folder& folder_;
    QString prefix_;
    std::vector<ListItem> folders_;
    mutable QString name_;
};

std::shared_ptr<const ArchiveTree> ArchiveTree::Make(std::shared_ptr<const ItemList> items,
                                                     FileTypeOf fileType) {
    return std::shared_ptr<const ArchiveTree>(new ArchiveTree(std::move(items), std::move(fileType)));
}

ArchiveTree::ArchiveTree(std::shared_ptr<const ItemList> items, FileTypeOf fileType)
    : items_(std::move(items)), fileType_(std::move(fileType)) {
    folders_.emplace_back();
    for (std::uint32_t position = 0; position < items_->size(); ++position)
        Add(position);
}

void ArchiveTree::Add(std::uint32_t position) {
    const PathParts parts = SplitPath(items_->PathText(position));
    if (parts.name.empty()) return;  // nothing but separators
    if (parts.parentText != lastParentText_) {
        std::uint32_t parent = 0;
        size_t start = 0;
        const std::string_view text = parts.parentText;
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
    if (items_->Record(position).isDirectory) {
        folders_[Child(lastParent_, parts.name)].item = position;
    } else if (parts.trailingSeparator) {
        Child(lastParent_, parts.name);
    } else {
        folders_[lastParent_].files.push_back(position);
    }
}

std::uint32_t ArchiveTree::Child(std::uint32_t parent, std::string_view name) {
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
        const std::string name = ItemList::ItemTextFromWide(component.toStdWString());
        const auto it = children_.find({folder, name});
        if (it == children_.end()) return kNone;
        folder = it->second;
    }
    return folder;
}

std::shared_ptr<const RowSource> ArchiveTree::Level(const QString& innerPrefix) const {
    const std::uint32_t id = Find(innerPrefix);
    if (id == kNone) return std::make_shared<ListedRows>(std::vector<ListItem>());
    const Folder& folder = folders_[id];
    SortFiles(folder);
    return std::make_shared<LevelRows>(shared_from_this(), folder, innerPrefix,
                                       FolderRows(folder, innerPrefix));
}

// Archives mostly list a folder's files in order: then they are only checked, once. Otherwise the
// order is found once, each name looked up once, and kept for every later listing of the level.
void ArchiveTree::SortFiles(const Folder& folder) const {
    if (folder.filesOrdered) return;
    folder.filesOrdered = true;
    const auto less = [this](std::uint32_t a, std::uint32_t b) {
        return ItemNameLess(ItemName(items_->PathText(a)), ItemName(items_->PathText(b)));
    };
    if (std::is_sorted(folder.files.begin(), folder.files.end(), less)) return;
    struct Named {
        const char* name;
        std::uint32_t size;
        std::uint32_t position;
    };
    std::vector<Named> named;
    named.reserve(folder.files.size());
    for (const std::uint32_t position : folder.files) {
        const std::string_view name = ItemName(items_->PathText(position));
        named.push_back({name.data(), static_cast<std::uint32_t>(name.size()), position});
    }
    std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        return ItemNameLess({a.name, a.size}, {b.name, b.size});
    });
    folder.sortedFiles.reserve(named.size());
    for (const Named& entry : named)
        folder.sortedFiles.push_back(entry.position);
}

// Folders named alike but for case give one row: the first seen, with the last folder item of any
// of the names.
std::vector<ListItem> ArchiveTree::FolderRows(const Folder& folder, const QString& innerPrefix) const {
    std::vector<ListItem> rows;
    QHash<QString, size_t> rowByFoldedName;
    std::vector<std::uint32_t> itemOfRow;
    for (const std::uint32_t child : folder.folders) {
        const Folder& sub = folders_[child];
        const QString name = QStringFromItemText(sub.name);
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
        const ItemRecord& record = items_->Record(itemOfRow[i]);
        rows[i].modified = record.modified;
        rows[i].archiveIndex = record.index;
    }
    SortRows(rows);
    return rows;
}

// Neighbouring rows mostly share their extension: looked up only on a change.
const QString& ArchiveTree::TypeOf(std::string_view name) const {
    const std::string_view extension = ExtensionOf(name);
    if (lastType_ && extension == lastExtension_) return *lastType_;
    lastExtension_.assign(extension);
    auto found = typeByExtension_.find(lastExtension_);
    if (found == typeByExtension_.end())
        found = typeByExtension_.emplace(lastExtension_, fileType_(QStringFromItemText(name))).first;
    lastType_ = &found->second;
    return *lastType_;
}

const QString& ArchiveTree::MethodOf(std::uint32_t method) const {
    if (methods_.empty()) methods_.resize(items_->MethodCount());
    std::optional<QString>& text = methods_[method];
    if (!text) text = QString::fromStdWString(items_->MethodText(method));
    return *text;
}
