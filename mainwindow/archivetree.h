// The folder tree of an archive's item list, built once in one pass over the items, so that entering
// a folder or going up lists only that level's rows instead of walking every item again.
#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/archivetypes.h"
#include "mainwindow/listitem.h"

class ArchiveTree {
public:
    // The type text of a file row by its name (FileTypeName in the window).
    using FileTypeOf = std::function<QString(const QString& name)>;

    // Paths may use "\" separators; empty components are skipped and folders the archive does not
    // store are made up from path components. The tree refers to `items` by position and reads
    // their paths when a level is listed: it must not outlive them or see them change.
    ArchiveTree(const std::vector<PelkArchive::ArchiveItem>& items, FileTypeOf fileType);

    // The rows of level `innerPrefix` ("" for the root, else "a/b/", the exact folder names a row
    // of the level above gave), sorted. Folder names that differ only in case give one row, named
    // as first seen; its date and index are those of the last folder item under any of the names.
    // A level that does not exist has no rows.
    std::vector<ListItem> Level(const QString& innerPrefix) const;

private:
    static constexpr std::uint32_t kNone = ~0u;
    struct Folder {
        std::wstring name;
        std::uint32_t item = kNone;  // position of the last folder item naming this folder
        std::vector<std::uint32_t> folders;
        std::vector<std::uint32_t> files;  // positions of the items in the folder
    };
    struct ChildKey {
        std::uint32_t parent;
        std::wstring_view name;  // refers to Folder::name, which a deque never moves
        bool operator==(const ChildKey&) const = default;
    };
    struct ChildKeyHash {
        size_t operator()(const ChildKey& key) const {
            return std::hash<std::wstring_view>()(key.name) * 31 + key.parent;
        }
    };

    void Add(std::uint32_t position);
    std::uint32_t Child(std::uint32_t parent, std::wstring_view name);
    std::uint32_t Find(const QString& innerPrefix) const;

    const std::vector<PelkArchive::ArchiveItem>& items_;
    FileTypeOf fileType_;
    std::deque<Folder> folders_;  // [0] is the root
    std::unordered_map<ChildKey, std::uint32_t, ChildKeyHash> children_;
    // The folder of the last item, by the text before its name: items of one folder mostly follow
    // each other, and then need no lookup at all.
    std::wstring lastParentText_;
    std::uint32_t lastParent_ = 0;
    // Shared texts, so that rows of one type or method hold one string between them.
    mutable std::unordered_map<std::wstring, QString> typeByExtension_;
    mutable std::unordered_map<std::wstring, QString> methods_;
};
