// The folder tree of an archive's item list, built once in one pass over the items, so that entering
// a folder or going up lists only that level instead of walking every item again. A level keeps
// the positions of its files in the item list and makes their rows when they are shown or matched:
// names, types and dates are never turned into texts for rows nobody looks at.
#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/itemlist.h"
#include "mainwindow/rowsource.h"

class ArchiveTree : public std::enable_shared_from_this<ArchiveTree> {
public:
    // The type text of a file row by its name (FileTypeName in the window).
    using FileTypeOf = std::function<QString(const QString& name)>;

    // Paths may use "\" separators; empty components are skipped and folders the archive does not
    // store are made up from path components. The tree and its levels share the item list, so a
    // level stays readable after the session that listed the items is closed; the paths must not
    // change while the tree lives (a new tree is made after they are read in another encoding).
    static std::shared_ptr<const ArchiveTree> Make(std::shared_ptr<const PelkArchive::ItemList> items,
                                                   FileTypeOf fileType);

    // The rows of level `innerPrefix` ("" for the root, else "a/b/", the exact folder names a row
    // of the level above gave), sorted. Folder names that differ only in case give one row, named
    // as first seen; its date and index are those of the last folder item under any of the names.
    // A level that does not exist has no rows. Window thread only: rows share texts the tree keeps.
    std::shared_ptr<const RowSource> Level(const QString& innerPrefix) const;

private:
    class LevelRows;
    static constexpr std::uint32_t kNone = ~0u;
    struct Folder {
        std::string name;            // in the item list's text form
        std::uint32_t item = kNone;  // position of the last folder item naming this folder
        std::vector<std::uint32_t> folders;
        std::vector<std::uint32_t> files;  // positions of the items in the folder, in list order
        // Made when the level is first listed: whether `files` were put in row order, and that
        // order when it is not theirs.
        mutable bool filesOrdered = false;
        mutable std::vector<std::uint32_t> sortedFiles;
    };
    struct ChildKey {
        std::uint32_t parent;
        std::string_view name;  // refers to Folder::name, which a deque never moves
        bool operator==(const ChildKey&) const = default;
    };
    struct ChildKeyHash {
        size_t operator()(const ChildKey& key) const {
            return std::hash<std::string_view>()(key.name) * 31 + key.parent;
        }
    };

    ArchiveTree(std::shared_ptr<const PelkArchive::ItemList> items, FileTypeOf fileType);
    void Add(std::uint32_t position);
    std::uint32_t Child(std::uint32_t parent, std::string_view name);
    std::uint32_t Find(const QString& innerPrefix) const;
    std::vector<ListItem> FolderRows(const Folder& folder, const QString& innerPrefix) const;
    void SortFiles(const Folder& folder) const;
    // Texts rows share: one string per file type and per method.
    const QString& TypeOf(std::string_view name) const;
    const QString& MethodOf(std::uint32_t method) const;

    std::shared_ptr<const PelkArchive::ItemList> items_;
    FileTypeOf fileType_;
    std::deque<Folder> folders_;  // [0] is the root
    std::unordered_map<ChildKey, std::uint32_t, ChildKeyHash> children_;
    // The folder of the last item, by the text before its name: items of one folder mostly follow
    // each other, and then need no lookup at all.
    std::string lastParentText_;
    std::uint32_t lastParent_ = 0;
    mutable std::unordered_map<std::string, QString> typeByExtension_;  // a map never moves its values
    mutable std::string lastExtension_;
    mutable const QString* lastType_ = nullptr;
    mutable std::vector<std::optional<QString>> methods_;  // by method number, made when first asked for
};
