// Building one level of an archive's folder tree from its flat item list, and turning a selection
// of rows back into item indices.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/itemlist.h"
#include "mainwindow/listitem.h"
#include "mainwindow/rowsource.h"

// The rows of level `innerPrefix` ("" for the root, else "a/b/"), as ArchiveTree lists them; for a
// single level (the window keeps the tree of its archive).
std::vector<ListItem> BuildArchiveLevel(const PelkArchive::ItemList& items, const QString& innerPrefix,
                                        const std::function<QString(const QString& name)>& fileType);

// The indices of the items the rows at `positions` of `rows` stand for, a folder row standing for
// its own item and everything below it; ascending, each once. Only folder rows are made.
std::vector<std::uint32_t> ArchiveIndicesForRows(const RowSource& rows, const std::vector<size_t>& positions,
                                                 const PelkArchive::ItemList& items);

// A folder path inside an archive in one form: "\" becomes "/", leading and trailing "/" go
// ("\docs\img\" and "docs/img/" both give "docs/img").
QString NormalisedFolderPath(QString path);

// Whether `folder` (any form above; empty for the root) still names a folder of the archive: some
// item is that folder or lies below it (exact comparison).
bool ArchiveHasFolder(const PelkArchive::ItemList& items, const QString& folder);

// The level above `innerPrefix`: "a/b/" gives "a/", "a/" gives "".
QString ParentLevel(const QString& innerPrefix);

// Whether a file name counts as an archive: a known extension, or a later volume ".NNN" whose
// ".001" exists beside it. Nothing is opened.
bool IsArchiveFile(const QString& path);
