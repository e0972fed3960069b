// The file list as a virtual model: it holds the visible rows and produces texts and icons only
// when a view asks for them, so a level of 100,000 entries creates no per-row objects.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <vector>

#include "mainwindow/listitem.h"

class FileListModel : public QAbstractTableModel {
public:
    enum Column { Name = 0, Size = 1, Type = 2, Modified = 3, ColumnCount = 4 };

    // Replaces every row with one model reset.
    void SetRows(std::vector<ListItem> rows);
    const std::vector<ListItem>& Rows() const { return rows_; }
    const ListItem* Row(int index) const;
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

    std::vector<ListItem> rows_;
    QSize itemSize_;
    mutable QHash<QString, QIcon> iconCache_;  // by type text
};
