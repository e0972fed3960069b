// Order and search filter of the file list's rows.
#pragma once

#include <QString>
#include <vector>

#include "mainwindow/listitem.h"

// Folders before files; by name ignoring case (ordinal after case folding, not locale collation).
void SortRows(std::vector<ListItem>& rows);

// True when the lower-cased filter occurs in the lower-cased name, type, date, method or CRC, or in
// the last component of the row's path. `lowerFilter` is already lower case and not empty.
bool RowMatchesFilter(const ListItem& row, const QString& lowerFilter);
