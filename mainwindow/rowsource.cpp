#include "mainwindow/rowsource.h"

#include "mainwindow/rowordering.h"

bool RowSource::Passes(size_t position, RowFilter& filter) const {
    return filter.Matches(Row(position));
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
