/*
 * A Qt table model over a RowSource. An optional list of shown positions, such as the result of a
 * filter, maps view rows to source positions. SetRows and SetItemSize reset the whole model.
 * data() makes a row only for the display, tooltip and name-icon roles, and formats its size and
 * date there. Icons are made once per kind of row and cached.
 */
#include "mainwindow/filelistmodel.h"

#include <QFileIconProvider>
#include <QMimeDatabase>

#include "app/displayformat.h"
#include "mainwindow/rowtext.h"

void FileListModel::SetRows(Rows rows, std::optional<std::vector<std::uint32_t>> shown) {
    beginResetModel();
    rows_ = std::move(rows);
    shown_ = std::move(shown);
    endResetModel();
}

int FileListModel::RowCount() const {
    if (!rows_) return 0;
    // With a shown list the view has only its rows; without any rows the count is zero.
    return static_cast<int>(shown_ ? shown_->size() : rows_->Count());
}

std::optional<ListItem> FileListModel::Row(int index) const {
    // Out-of-range indices give no row rather than reaching into the source.
    if (index < 0 || index >= RowCount()) return std::nullopt;
    return rows_->Row(SourcePosition(index));
}

void FileListModel::SetItemSize(QSize size) {
    // An unchanged size skips the reset, which would make every view lay out its rows again.
    if (size == itemSize_) return;
    beginResetModel();
    itemSize_ = size;
    endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent never has rows or columns under it.
    return parent.isValid() ? 0 : RowCount();
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= RowCount()) return {};
    // Answered without making the row: views ask these of every row they lay out.
    if (role == Qt::SizeHintRole) return itemSize_.isValid() ? QVariant(itemSize_) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return index.column() == Size ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    const bool decoration = role == Qt::DecorationRole && index.column() == Name;
    // Every other role returns here, before a row is made.
    if (!decoration && role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const std::optional<ListItem> row = Row(index.row());
    // The bounds check above guarantees the row exists.
    if (decoration) return IconFor(*row);
    switch (index.column()) {
        case Name:
            return WithVisibleBytes(row->name);
        case Size:
            // Folders show no size, and an unknown size shows "--" rather than a number.
            if (row->isFolder) return QString();
            return row->size == ListItem::kUnknownSize ? QStringLiteral("--") : FormatByteSize(row->size);
        case Type:
            return row->type;
        case Modified:
            return FormatListDate(row->modified);
        default:
            return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (index.row() < 0 || index.row() >= RowCount()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // Only rows from an archive may be dragged out.
    if (rows_->IsArchiveRow(SourcePosition(index.row()))) flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kTitles[] = {"名称", "大小", "类型", "修改日期"};
    // Sections outside the titles get no header text.
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kTitles[section]) : QVariant();
}

// One icon per kind of row, looked up once: drives, folders, and files by their type.
QIcon FileListModel::IconFor(const ListItem& row) const {
    // The "/" suffix gives folders an entry apart from a file type with the same text.
    const QString key = row.isFolder ? row.type + QLatin1Char('/') : row.type;
    if (const auto it = iconCache_.constFind(key); it != iconCache_.constEnd()) return *it;
    // Made once and kept for every later lookup.
    static const QFileIconProvider provider;
    QIcon icon;
    if (row.type == QStringLiteral("磁盘")) {
        icon = provider.icon(QFileIconProvider::Drive);
    } else if (row.isFolder) {
        icon = provider.icon(QFileIconProvider::Folder);
    } else {
        // Matched by extension alone, since the row name is not a path on disk and nothing is
        // read.
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(row.name, QMimeDatabase::MatchExtension);
        // Falls back from the type's own theme icon to its generic theme icon, then to the plain
        // file icon.
        icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(),
                                                                  provider.icon(QFileIconProvider::File)));
    }
    // The key is the type text, so two files with the same type text but different extensions both
    // get the icon of whichever was looked up first.
    iconCache_.insert(key, icon);
    return icon;
}
