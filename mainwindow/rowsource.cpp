/*
 * Matching keeps the positions that pass the filter in ascending order, and AllRows copies every
 * row out in order; ListedRows tests its stored rows directly against the filter.
 */
#include "mainwindow/rowsource.h"

#include "mainwindow/rowordering.h"

std::vector<std::uint32_t> RowSource::Matching(RowFilter& filter) const {
    std::vector<std::uint32_t> shown;
    for (size_t position = 0; position < Count(); ++position) {
        if (Passes(position, filter)) shown.push_back(static_cast<std::uint32_t>(position));
    }
    return shown;
}

bool ListedRows::Passes(size_t position, RowFilter& filter) const {
    return filter.Matches(rows_[position]);
}

std::vector<ListItem> AllRows(const RowSource& source) {
    std::vector<ListItem> rows;
    rows.reserve(source.Count());
    for (size_t position = 0; position < source.Count(); ++position)
        rows.push_back(source.Row(position));
    return rows;
}
