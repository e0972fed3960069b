// Where the file list's rows come from. A folder or the drive list keeps its rows as they were
// listed; a level of an archive keeps positions in the archive's item list and makes a row only
// when one is asked for (see mainwindow/archivetree.h), so that a level of a million items holds
// four bytes a row instead of a row of texts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mainwindow/listitem.h"

class RowFilter;

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual size_t Count() const = 0;
    // The row at `position` (below Count()), made for the caller.
    virtual ListItem Row(size_t position) const = 0;
    // Parts of a row without making it: for selections and the list's flags.
    virtual bool IsFolder(size_t position) const = 0;
    virtual std::uint32_t ArchiveIndex(size_t position) const = 0;
    virtual bool IsArchiveRow(size_t position) const = 0;
    // Whether the row passes the search filter (RowFilter::Matches on the row).
    virtual bool Passes(size_t position, RowFilter& filter) const = 0;
    // The positions of the rows that pass, ascending.
    virtual std::vector<std::uint32_t> Matching(RowFilter& filter) const;
};

// Rows listed once and kept whole: a folder of the file system, the drive list.
class ListedRows : public RowSource {
public:
    explicit ListedRows(std::vector<ListItem> rows) : rows_(std::move(rows)) {}
    size_t Count() const override { return rows_.size(); }
    ListItem Row(size_t position) const override { return rows_[position]; }
    bool IsFolder(size_t position) const override { return rows_[position].isFolder; }
    std::uint32_t ArchiveIndex(size_t position) const override { return rows_[position].archiveIndex; }
    bool IsArchiveRow(size_t position) const override { return !rows_[position].innerPath.isEmpty(); }
    bool Passes(size_t position, RowFilter& filter) const override;

private:
    std::vector<ListItem> rows_;
};

// Every row of `source`, made: for tests and small levels.
std::vector<ListItem> AllRows(const RowSource& source);
