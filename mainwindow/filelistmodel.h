// The file list as a virtual model: it shows a level's rows, all of them or those a filter kept,
// and produces rows, texts and icons only when a view asks for them, so a level of a million
// entries creates no per-row objects. The rows are shared with the window, not copied.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <memory>
#include <optional>
#include <vector>

#include "mainwindow/listitem.h"
#include "mainwindow/rowsource.h"

class FileListModel : public QAbstractTableModel {
public:
    enum Column { Name = 0, Size = 1, Type = 2, Modified = 3, ColumnCount = 4 };

    using Rows = std::shared_ptr<const RowSource>;
    // Replaces every row with one model reset: all of `rows`, or those at `shown` (ascending
    // positions in `rows`) when given.
    void SetRows(Rows rows, std::optional<std::vector<std::uint32_t>> shown = std::nullopt);
    int RowCount() const;
    // The row shown at `index`, made for the caller; none outside 0..RowCount()-1.
    std::optional<ListItem> Row(int index) const;
    // Where row `index` is in the rows given (below RowCount()).
    size_t SourcePosition(int index) const { return shown_ ? (*shown_)[index] : static_cast<size_t>(index); }
    const RowSource* Source() const { return rows_.get(); }
    // The size every item asks for (large icons: the grid cell), or an invalid size for the default.
    void SetItemSize(QSize size);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Rows of an archive can be dragged out; the views start no drag without this flag.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QIcon IconFor(const ListItem& row) const;

    Rows rows_;
    std::optional<std::vector<std::uint32_t>> shown_;
    QSize itemSize_;
    mutable QHash<QString, QIcon> iconCache_;  // by type text
};
