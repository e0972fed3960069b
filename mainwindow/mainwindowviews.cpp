// The main window's list and what surrounds it: the rows shown, the search filter, the three view
// modes, the selection, the status line, the toolbar's enabling and the location popup.
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

#include "mainwindow/archivelevel.h"
#include "mainwindow/filelistmodel.h"
#include "mainwindow/folderlisting.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/nameencodingbutton.h"
#include "mainwindow/rowordering.h"
#include "mainwindow/toolbaricons.h"

namespace {

// Said after the item count of an archive that the library reported damaged, in its own words.
QString ProblemNote(const PelkArchive::ArchiveProblems& problems) {
    if (problems.Empty()) return {};
    return QStringLiteral(" · ") +
           (problems.errors.empty() ? QStringLiteral("压缩包有警告：") : QStringLiteral("压缩包已损坏：")) +
           QString::fromStdWString(problems.Words());
}

struct ViewModeLook {
    const char* tooltip;
    const char* icon;
};
const ViewModeLook kViewModeLooks[] = {
    {"查看方式：详细信息，点击切换为列表", "list"},
    {"查看方式：列表，点击切换为大图标", "list"},
    {"查看方式：大图标，点击切换为详细信息", "grid"},
};

}  // namespace

QAbstractItemView* MainWindow::ActiveView() const {
    return viewMode_ == ViewMode::Details ? static_cast<QAbstractItemView*>(detailsView_) : iconView_;
}

std::vector<ListItem> MainWindow::VisibleRows() const {
    std::vector<ListItem> rows;
    for (int i = 0; i < VisibleRowCount(); ++i)
        rows.push_back(*model_->Row(i));
    return rows;
}

int MainWindow::VisibleRowCount() const {
    return model_ ? model_->RowCount() : 0;
}

std::optional<ListItem> MainWindow::VisibleRow(int index) const {
    return model_ ? model_->Row(index) : std::nullopt;
}

void MainWindow::ShowRows(std::vector<ListItem> rows) {
    ShowRows(std::make_shared<const ListedRows>(std::move(rows)));
}

void MainWindow::ShowRows(std::shared_ptr<const RowSource> rows) {
    allRows_ = std::move(rows);
    ApplyFilter();
}

std::vector<std::uint32_t> MainWindow::SelectedArchiveIndices() const {
    if (!ShowsArchive() || !model_->Source()) return {};
    std::vector<size_t> positions;
    for (int index : SelectedRows())
        positions.push_back(model_->SourcePosition(index));
    return ArchiveIndicesForRows(*model_->Source(), positions, session_->items);
}

void MainWindow::ApplySearchText() {
    filter_ = QString::fromStdWString(ControlText(L"search")).toLower();
    ApplyFilter();
}

void MainWindow::ApplyFilter() {
    if (!allRows_) allRows_ = std::make_shared<const ListedRows>(std::vector<ListItem>());
    std::optional<std::vector<std::uint32_t>> shown;
    if (!filter_.isEmpty()) {
        RowFilter filter(filter_);
        shown = allRows_->Matching(filter);
    }
    if (model_) model_->SetRows(allRows_, std::move(shown));
    UpdateStatusLine();
}

void MainWindow::NextViewMode() {
    viewMode_ = static_cast<ViewMode>((static_cast<int>(viewMode_) + 1) % 3);
    settings_.listViewMode = static_cast<int>(viewMode_);
    ApplyViewMode();
}

void MainWindow::ApplyViewMode() {
    if (!detailsView_ || !iconView_) return;
    const int top = ActiveView()->indexAt(QPoint(4, 4)).row();
    detailsView_->setVisible(viewMode_ == ViewMode::Details);
    iconView_->setVisible(viewMode_ != ViewMode::Details);
    if (viewMode_ == ViewMode::List) {
        iconView_->setViewMode(QListView::ListMode);
        iconView_->setFlow(QListView::TopToBottom);
        iconView_->setWrapping(true);
        iconView_->setGridSize(QSize());
        iconView_->setIconSize(QSize(16, 16));
    } else if (viewMode_ == ViewMode::LargeIcons) {
        iconView_->setViewMode(QListView::IconMode);
        iconView_->setFlow(QListView::LeftToRight);
        iconView_->setWrapping(true);
        iconView_->setMovement(QListView::Static);
        iconView_->setIconSize(QSize(36, 36));
        // A wrapped name is elided once, at the end of its last line (an ellipsis in the middle of
        // a line would cut it twice); the whole name is the tooltip.
        iconView_->setTextElideMode(Qt::ElideRight);
        const QSize grid(m_pm.GetDPIObj()->Scale(96), m_pm.GetDPIObj()->Scale(86));
        iconView_->setGridSize(grid);
        iconView_->setWordWrap(true);
    }
    // Switching the mode or fixing the movement also switches the view's own item moving on and
    // off; rows are only ever dragged out, and drops belong to the window.
    iconView_->setDragEnabled(true);
    iconView_->viewport()->setAcceptDrops(false);
    // Items share one size (the views skip measuring 100,000 rows), so it is set for the widest
    // name: a column of the list, or the whole grid cell of a large icon.
    const auto selected = SelectedRows();
    const CDPI& dpi = *m_pm.GetDPIObj();
    model_->SetItemSize(viewMode_ == ViewMode::LargeIcons ? iconView_->gridSize() - QSize(6, 4)
                        : viewMode_ == ViewMode::List     ? QSize(dpi.Scale(240), dpi.Scale(24))
                                                          : QSize());
    for (int row : selected)
        detailsView_->selectionModel()->select(model_->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (top >= 0) ActiveView()->scrollTo(model_->index(top, 0), QAbstractItemView::PositionAtTop);
    LayoutFileList();
    const auto& look = kViewModeLooks[static_cast<int>(viewMode_)];
    if (auto* button = m_pm.FindControl<QPushButton>(L"view_mode")) {
        button->setToolTip(QString::fromUtf8(look.tooltip));
        button->setIcon(ToolbarIcon(QString::fromLatin1(look.icon)));
    }
}

void MainWindow::LayoutFileList() {
    if (!detailsView_ || viewMode_ != ViewMode::Details) return;
    const int width = detailsView_->viewport()->width();
    if (width <= 0) return;
    // The name takes what the other columns leave, but at least 220. In a window too narrow for
    // that, the type and then the date give way (the date down to the width of a date), so that
    // all four columns stay in sight.
    constexpr int kName = 220, kSize = 90, kType = 150, kMinimumType = 64, kModified = 170, kSlack = 24;
    const int name = std::max(width - kSize - kType - kModified - kSlack, kName);
    const int minimumModified =
        detailsView_->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + 24;
    const int left = width - name - kSize;  // for type and date when the name is at its minimum
    const int type = std::clamp(left - kModified, kMinimumType, kType);
    const int modified = std::clamp(left - type, std::min(minimumModified, kModified), kModified);
    detailsView_->setColumnWidth(FileListModel::Name, name);
    detailsView_->setColumnWidth(FileListModel::Size, kSize);
    detailsView_->setColumnWidth(FileListModel::Type, type);
    detailsView_->setColumnWidth(FileListModel::Modified, modified);
}

void MainWindow::UpdateStatusLine() {
    const int visible = VisibleRowCount();
    QString text = location_ == LocationKind::Archive ? QStringLiteral("您正在浏览压缩包")
                                                      : QStringLiteral("您正在浏览文件夹");
    text += QStringLiteral(" · ") + QString::number(visible) +
            (location_ == LocationKind::Computer ? QStringLiteral(" 个位置") : QStringLiteral(" 个项目"));
    if (!filter_.isEmpty())
        text += QStringLiteral(" (%1/%2)").arg(visible).arg(allRows_ ? allRows_->Count() : 0);
    if (ShowsVolumeSet()) text += QStringLiteral(" · 分卷压缩包不支持添加或删除");
    if (ShowsArchive()) text += ProblemNote(session_->problems);
    if (!statusNote_.isEmpty()) text += QStringLiteral(" · ") + statusNote_;
    SetControlText(L"status", text.toStdWString());
    if (engine_.IsLoaded()) SetControlText(L"engine_status", L"");
    UpdateNameEncodingButton();
    UpdateToolbar();
}

// Shown for an archive that holds names stored in a legacy encoding, or one the user chose for.
void MainWindow::UpdateNameEncodingButton() {
    if (!nameEncodingButton_) return;
    const bool shown = ShowsArchive() && (session_->nameEncoding != PelkArchive::NameEncoding::Utf8 ||
                                          nameEncodingChoice_ != PelkArchive::NameEncoding::Automatic ||
                                          session_->HasLegacyNames());
    nameEncodingButton_->setVisible(shown);
    if (shown) nameEncodingButton_->Show(nameEncodingChoice_, session_->nameEncoding);
}

void MainWindow::UpdateToolbar() {
    const bool busy = Busy();
    const bool loaded = engine_.IsLoaded();
    const bool folder = location_ == LocationKind::Folder;
    const bool selected = !SelectedRows().empty();
    const bool addable = ShowsArchive() && !ShowsVolumeSet();
    SetControlEnabled(L"add", !busy && loaded && (folder || addable));
    SetControlEnabled(L"extract", !busy && loaded && (ShowsArchive() || SingleSelectedArchive().has_value()));
    SetControlEnabled(L"test", !busy && ShowsArchive());
    SetControlEnabled(L"delete", !busy && selected && (folder || ShownArchiveUpdatable()));
    for (const wchar_t* name : {L"image_compress", L"tools", L"view_mode"})
        SetControlEnabled(name, !busy);
    if (nameEncodingButton_) nameEncodingButton_->setEnabled(!busy);
}

std::vector<int> MainWindow::SelectedRows() const {
    std::vector<int> rows;
    if (!detailsView_) return rows;
    // Any selected cell counts for its row (the list views select the name column only); ranges
    // keep a selection of 100,000 rows cheap.
    for (const QItemSelectionRange& range : detailsView_->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::vector<QString> MainWindow::SelectedPaths() const {
    std::vector<QString> paths;
    for (int index : SelectedRows()) {
        if (const auto row = model_->Row(index); row && !row->path.isEmpty()) paths.push_back(row->path);
    }
    return paths;
}

std::optional<QString> MainWindow::SingleSelectedArchive() const {
    if (location_ != LocationKind::Folder) return std::nullopt;
    const auto rows = SelectedRows();
    if (rows.size() != 1) return std::nullopt;
    const auto row = model_->Row(rows.front());
    if (!row || row->isFolder || !IsArchiveFile(row->path)) return std::nullopt;
    return row->path;
}

void MainWindow::SelectItemByPath(const QString& path) {
    auto* selection = detailsView_->selectionModel();
    selection->clearSelection();
    for (int i = 0; i < VisibleRowCount(); ++i) {
        const ListItem row = *model_->Row(i);
        if (row.path.compare(path, Qt::CaseInsensitive) == 0 || SameFileObject(row.path, path)) {
            const QModelIndex index = model_->index(i, 0);
            selection->setCurrentIndex(index,
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            ActiveView()->scrollTo(index);
            ActiveView()->setFocus();
            break;
        }
    }
    UpdateStatusLine();
}

void MainWindow::ToggleLocationPopup() {
    if (!popup_) return;
    if (popup_->isVisible()) {
        HideLocationPopup();
        return;
    }
    popup_->Build(location_ == LocationKind::Computer, currentFolder_);
    QWidget* anchor = m_pm.FindControl(L"address_box");
    if (!anchor) anchor = m_pm.FindControl(L"address");
    if (!anchor) return;
    const CDPI& dpi = *m_pm.GetDPIObj();
    const QPoint position = anchor->mapToGlobal(QPoint(0, anchor->height()));
    const int width = std::max(dpi.Scale(360), anchor->width());
    int height = dpi.Scale(292);
    const int below =
        Widget()->height() - dpi.Scale(30) - anchor->mapTo(Widget(), QPoint(0, anchor->height())).y();
    if (below > 0 && below < height) height = below;
    popup_->setGeometry(position.x(), position.y(), width, height);
    popup_->show();
    popup_->Tree()->setFocus();
}

void MainWindow::HideLocationPopup() {
    if (popup_ && popup_->isVisible()) popup_->hide();
}
