#include "mainwindow/rowordering.h"

#include <algorithm>

void SortRows(std::vector<ListItem>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const ListItem& a, const ListItem& b) {
        if (a.isFolder != b.isFolder) return a.isFolder;
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
}

bool RowMatchesFilter(const ListItem& row, const QString& lowerFilter) {
    const auto has = [&](const QString& text) { return text.contains(lowerFilter, Qt::CaseInsensitive); };
    if (has(row.name) || has(row.type) || has(row.modified) || has(row.method) || has(row.crc)) return true;
    const int slash = row.path.lastIndexOf(QLatin1Char('/'));
    return !row.path.isEmpty() && has(row.path.mid(slash + 1));
}
