#include "mainwindow/mainwindow.h"

#include <sys/stat.h>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSizeGrip>
#include <QStandardPaths>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>

#include "dialogs/aboutdialog.h"
#include "dialogs/passworddialog.h"
#include "dialogs/taskmessages.h"
#include "engine/volumenames.h"
#include "mainwindow/archivelevel.h"
#include "mainwindow/filelistmodel.h"
#include "mainwindow/filelistview.h"
#include "mainwindow/folderlisting.h"
#include "mainwindow/locationpopup.h"
#include "mainwindow/rowordering.h"
#include "mainwindow/toolbaricons.h"
#include "platform/dui/messagebox.h"
#include "platform/text/utf.h"

namespace {

constexpr UINT kHidePopupMessage = WM_APP + 2;
constexpr UINT kLayoutMessage = WM_APP + 100;

// Type texts and dates of archive rows, from the same helpers as the folder view.
class RowDescriber final : public LevelRowDescriber {
public:
    QString FileType(const QString& itemPath) const override { return FileTypeName(itemPath); }
    QString Date(std::uint64_t fileTime) const override { return FormatListDate(fileTime); }
};

// The window has no system frame: its own title bar moves it (double-click maximises), and a grip
// in the status bar resizes it.
class TitleBarMover final : public QObject {
public:
    explicit TitleBarMover(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (QWindow* handle = window_->windowHandle()) handle->startSystemMove();
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            window_->isMaximized() ? window_->showNormal() : window_->showMaximized();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
};

// The status line takes the width its row leaves and never asks for more (the skin gives it that
// size policy), so a long text cannot widen the window: the text is elided at its end to the
// label's width, whenever that changes, and the whole of it stays in the tooltip.
class StatusLineElider final : public QObject {
public:
    explicit StatusLineElider(QLabel* label) : QObject(label), label_(label) {
        label->installEventFilter(this);
    }
    void SetText(const QString& text) {
        text_ = text;
        label_->setToolTip(text);
        Elide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) Elide();
        return QObject::eventFilter(watched, event);
    }

private:
    void Elide() {
        label_->setText(label_->fontMetrics().elidedText(text_, Qt::ElideRight, label_->width()));
    }

    QLabel* label_;
    QString text_;
};

StatusLineElider* EliderOf(QLabel* label) {
    for (QObject* child : label->children()) {
        if (auto* elider = dynamic_cast<StatusLineElider*>(child)) return elider;
    }
    return nullptr;
}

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

MainWindow::MainWindow() : settings_(LoadSettings()) {
    viewMode_ = static_cast<ViewMode>(std::clamp(settings_.listViewMode, 0, 2));
}

MainWindow::~MainWindow() {
    runner_.Cancel();
    runner_.Join();
    settings_.listViewMode = static_cast<int>(viewMode_);
    SaveSettings(settings_);
}

bool MainWindow::Busy() const {
    return taskPanelVisible_ || runner_.IsBusy();
}

void MainWindow::InitWindow() {
    Widget()->setAcceptDrops(true);
    if (QWidget* titleBar = m_pm.FindControl(L"title_bar"))
        titleBar->installEventFilter(new TitleBarMover(Widget()));
    if (QWidget* statusBar = m_pm.FindControl(L"status_bar"); statusBar && statusBar->layout())
        statusBar->layout()->addWidget(new QSizeGrip(statusBar));
    if (auto* status = m_pm.FindControl<QLabel>(L"status")) new StatusLineElider(status);
    for (const wchar_t* name : {L"add", L"extract", L"test", L"delete", L"image_compress", L"tools"}) {
        if (auto* button = m_pm.FindControl<QPushButton>(name))
            button->setIcon(ToolbarIcon(QString::fromWCharArray(name)));
    }
    CreateFileList();
    popup_ = new LocationPopup(Widget(), [this](const LocationTarget& target) {
        PostMessageW(GetHWND(), kHidePopupMessage);
        if (target.computer) {
            ShowComputer();
        } else if (!target.path.isEmpty()) {
            NavigateToFolder(target.path);
        }
    });
    LoadEngine();
    QString start = QString::fromStdWString(settings_.lastDirectory);
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QFileInfo(start).isDir()) start = QDir::homePath();
    NavigateToFolder(start);
    PostMessageW(GetHWND(), kLayoutMessage);
}

void MainWindow::CreateFileList() {
    model_ = new FileListModel();
    model_->setParent(Widget());
    auto* details = new FileListView<QTreeView>();
    details->onStartDrag = [this](int row) { BeginArchiveDrag(row); };
    detailsView_ = details;
    detailsView_->setObjectName(QStringLiteral("fileListDetails"));
    detailsView_->setModel(model_);
    detailsView_->setRootIsDecorated(false);
    detailsView_->setUniformRowHeights(true);  // lets the view skip measuring every row
    detailsView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    detailsView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    detailsView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    detailsView_->setAllColumnsShowFocus(true);
    detailsView_->setDragEnabled(true);
    detailsView_->header()->setStretchLastSection(false);
    detailsView_->header()->setSectionsClickable(false);
    auto* icons = new FileListView<QListView>();
    icons->onStartDrag = [this](int row) { BeginArchiveDrag(row); };
    iconView_ = icons;
    iconView_->setObjectName(QStringLiteral("fileListIcons"));
    iconView_->setModel(model_);
    iconView_->setSelectionModel(detailsView_->selectionModel());  // one selection for both views
    iconView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    iconView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    iconView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    iconView_->setUniformItemSizes(true);
    iconView_->setResizeMode(QListView::Adjust);  // dragging is turned on by ApplyViewMode
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(detailsView_), static_cast<QAbstractItemView*>(iconView_)}) {
        QObject::connect(view, &QAbstractItemView::doubleClicked, Widget(),
                         [this](const QModelIndex& index) { ActivateItem(index.row()); });
        QObject::connect(view, &QAbstractItemView::pressed, Widget(), [this] { HideLocationPopup(); });
    }
    QObject::connect(detailsView_->selectionModel(), &QItemSelectionModel::selectionChanged, Widget(),
                     [this] { UpdateToolbar(); });
    m_pm.HostNativeWidget(L"file_list_host", detailsView_);
    m_pm.HostNativeWidget(L"file_list_host", iconView_);
    ApplyViewMode();
}

void MainWindow::LoadEngine() {
    const auto error = engine_.Load(PelkArchive::DefaultEngineLibraryPath());
    if (error.Ok()) return;
    SetControlText(L"engine_status", L"压缩引擎不可用：" + error.message);
    if (auto* label = m_pm.FindControl<QLabel>(L"engine_status"))
        label->setStyleSheet(QStringLiteral("color: #F53F3F;"));
}

QAbstractItemView* MainWindow::ActiveView() const {
    return viewMode_ == ViewMode::Details ? static_cast<QAbstractItemView*>(detailsView_) : iconView_;
}

const std::vector<ListItem>& MainWindow::VisibleRows() const {
    static const std::vector<ListItem> kNone;
    return model_ ? model_->Rows() : kNone;
}

void MainWindow::ShowRows(std::vector<ListItem> rows) {
    allRows_ = std::move(rows);
    ApplyFilter();
}

void MainWindow::CloseArchive() {
    session_.reset();
    innerPrefix_.clear();
    archivePassword_.clear();
}

void MainWindow::SetAddress(const QString& address, const QString& title) {
    SetControlText(L"address", address.toStdWString());
    SetControlText(L"title_text", title.toStdWString());
    if (Widget()) Widget()->setWindowTitle(title);
}

void MainWindow::ShowComputer() {
    if (Busy()) return;
    location_ = LocationKind::Computer;
    CloseArchive();
    currentFolder_.clear();
    ShowRows(ListDrives());
    SetAddress(QStringLiteral("此电脑"), QStringLiteral("此电脑 - Pelk压缩"));
    UpdateStatusLine();
}

void MainWindow::NavigateToFolder(const QString& path) {
    if (Busy()) return;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo info(absolute);
    if (path.isEmpty() || !info.isDir() || !info.isReadable()) {
        MessageBoxW(GetHWND(), L"无法打开该文件夹。", L"Pelk压缩", MB_ICONWARNING);
        return;
    }
    location_ = LocationKind::Folder;
    CloseArchive();
    currentFolder_ = absolute;
    settings_.lastDirectory = absolute.toStdWString();
    ShowRows(ListFolder(absolute));
    const QString display = FolderDisplayName(absolute);
    SetAddress(display, display + QStringLiteral(" - Pelk压缩"));
    UpdateStatusLine();
}

void MainWindow::GoUp() {
    if (Busy()) return;
    switch (location_) {
        case LocationKind::Computer:
            return;
        case LocationKind::Folder: {
            if (QDir(currentFolder_).isRoot()) {
                ShowComputer();
                return;
            }
            const QString parent = QFileInfo(currentFolder_).path();
            if (!parent.isEmpty()) NavigateToFolder(parent);
            return;
        }
        case LocationKind::Archive:
            if (!innerPrefix_.isEmpty()) {
                innerPrefix_ = ParentLevel(innerPrefix_);
                ListArchiveLevel();
            } else {
                NavigateToFolder(currentFolder_);
            }
            return;
    }
}

void MainWindow::ActivateItem(int visibleRow) {
    if (Busy()) return;
    const ListItem* row = model_->Row(visibleRow);
    if (!row) return;
    switch (location_) {
        case LocationKind::Computer:
            if (row->isFolder && !row->path.isEmpty()) NavigateToFolder(row->path);
            return;
        case LocationKind::Folder:
            if (row->isFolder) {
                NavigateToFolder(row->path);
            } else if (IsArchiveFile(row->path)) {
                OpenArchive(row->path, L"");
            } else {
                QDesktopServices::openUrl(QUrl::fromLocalFile(row->path));
            }
            return;
        case LocationKind::Archive:
            if (row->isFolder) {
                innerPrefix_ = row->innerPath;
                ListArchiveLevel();
            }
            return;
    }
}

void MainWindow::OpenArchive(const QString& path, const std::wstring& password) {
    if (Busy()) return;
    if (QFileInfo(path).isDir()) {
        NavigateToFolder(path);
        return;
    }
    if (!engine_.IsLoaded()) {
        MessageBoxW(GetHWND(), L"7z.dll 未加载，无法打开压缩包。", L"Pelk压缩", MB_ICONERROR);
        return;
    }
    std::unique_ptr<PelkArchive::ArchiveSession> session;
    const auto error = engine_.Open(Platform::PathFromWide(path.toStdWString()), session, password);
    if (error.code == PelkArchive::ArchiveErrorCode::WrongPassword && password.empty()) {
        std::wstring entered;
        if (PasswordDialog::Ask(GetHWND(), entered)) OpenArchive(path, entered);
        return;
    }
    if (!error.Ok()) {
        MessageBoxW(GetHWND(), error.message, L"无法打开压缩包", MB_ICONERROR);
        return;
    }
    session_ = std::move(session);
    location_ = LocationKind::Archive;
    innerPrefix_.clear();
    archivePassword_ = password;
    currentFolder_ =
        QFileInfo(QString::fromStdWString(Platform::WideFromPath(session_->archivePath))).absolutePath();
    ListArchiveLevel();
}

void MainWindow::ListArchiveLevel() {
    if (!session_) return;
    ShowRows(BuildArchiveLevel(session_->items, innerPrefix_, RowDescriber()));
    const QString name =
        QFileInfo(QString::fromStdWString(Platform::WideFromPath(session_->archivePath))).fileName();
    SetAddress(name + QLatin1Char('\\') + innerPrefix_, name + QStringLiteral(" - Pelk压缩"));
    UpdateStatusLine();
}

std::vector<std::uint32_t> MainWindow::SelectedArchiveIndices() const {
    if (location_ != LocationKind::Archive || !session_) return {};
    std::vector<const ListItem*> rows;
    for (int index : SelectedRows())
        rows.push_back(model_->Row(index));
    return ArchiveIndicesForRows(rows, session_->items);
}

void MainWindow::ApplySearchText() {
    filter_ = QString::fromStdWString(ControlText(L"search")).toLower();
    ApplyFilter();
}

void MainWindow::ApplyFilter() {
    std::vector<ListItem> visible;
    if (filter_.isEmpty()) {
        visible = allRows_;
    } else {
        for (const ListItem& row : allRows_) {
            if (RowMatchesFilter(row, filter_)) visible.push_back(row);
        }
    }
    if (model_) model_->SetRows(std::move(visible));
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
        iconView_->setTextElideMode(Qt::ElideMiddle);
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
    detailsView_->setColumnWidth(FileListModel::Name, std::max(width - 434, 220));
    detailsView_->setColumnWidth(FileListModel::Size, 90);
    detailsView_->setColumnWidth(FileListModel::Type, 150);
    detailsView_->setColumnWidth(FileListModel::Modified, 170);
}

void MainWindow::UpdateStatusLine() {
    const int visible = static_cast<int>(VisibleRows().size());
    QString text = location_ == LocationKind::Archive ? QStringLiteral("您正在浏览压缩包")
                                                      : QStringLiteral("您正在浏览文件夹");
    text += QStringLiteral(" · ") + QString::number(visible) +
            (location_ == LocationKind::Computer ? QStringLiteral(" 个位置") : QStringLiteral(" 个项目"));
    if (!filter_.isEmpty()) text += QStringLiteral(" (%1/%2)").arg(visible).arg(allRows_.size());
    if (ShowsVolumeSet()) text += QStringLiteral(" · 分卷压缩包不支持添加或删除");
    if (location_ == LocationKind::Archive && session_) text += ProblemNote(session_->problems);
    auto* status = m_pm.FindControl<QLabel>(L"status");
    if (auto* elider = status ? EliderOf(status) : nullptr)
        elider->SetText(text);
    else
        SetControlText(L"status", text.toStdWString());
    if (engine_.IsLoaded()) SetControlText(L"engine_status", L"");
    UpdateToolbar();
}

bool MainWindow::ShowsVolumeSet() const {
    return location_ == LocationKind::Archive && session_ &&
           PelkArchive::IsVolumeSetMember(session_->archivePath);
}

bool MainWindow::ShownArchiveUpdatable() const {
    return location_ == LocationKind::Archive && session_ && session_->canUpdate && !ShowsVolumeSet();
}

void MainWindow::UpdateToolbar() {
    const bool busy = Busy();
    const bool loaded = engine_.IsLoaded();
    const bool archiveOpen = location_ == LocationKind::Archive && session_;
    const bool folder = location_ == LocationKind::Folder;
    const bool selected = !SelectedRows().empty();
    const bool addable = archiveOpen && !ShowsVolumeSet();
    SetControlEnabled(L"add", !busy && loaded && (folder || addable));
    SetControlEnabled(L"extract", !busy && loaded && (archiveOpen || SingleSelectedArchive().has_value()));
    SetControlEnabled(L"test", !busy && archiveOpen);
    SetControlEnabled(L"delete", !busy && selected && (folder || ShownArchiveUpdatable()));
    for (const wchar_t* name : {L"image_compress", L"tools", L"view_mode"})
        SetControlEnabled(name, !busy);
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
        if (const ListItem* row = model_->Row(index); row && !row->path.isEmpty()) paths.push_back(row->path);
    }
    return paths;
}

std::optional<QString> MainWindow::SingleSelectedArchive() const {
    if (location_ != LocationKind::Folder) return std::nullopt;
    const auto rows = SelectedRows();
    if (rows.size() != 1) return std::nullopt;
    const ListItem* row = model_->Row(rows.front());
    if (!row || row->isFolder || !IsArchiveFile(row->path)) return std::nullopt;
    return row->path;
}

void MainWindow::SelectItemByPath(const QString& path) {
    auto* selection = detailsView_->selectionModel();
    selection->clearSelection();
    const auto& rows = VisibleRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].path.compare(path, Qt::CaseInsensitive) == 0 || SameFileObject(rows[i].path, path)) {
            const QModelIndex index = model_->index(static_cast<int>(i), 0);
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

void MainWindow::ShowAbout() {
    AboutDialog::Show(GetHWND());
}

void MainWindow::Notify(TNotifyUI& msg) {
    const std::wstring& name = msg.sName;
    if (msg.sType == L"click") {
        if (name != L"address_drop") HideLocationPopup();
        if (name == L"close") {
            OnClose();
            Close(1);
            return;
        } else if (name == L"minimize") {
            Widget()->showMinimized();
        } else if (name == L"maximize") {
            Widget()->isMaximized() ? Widget()->showNormal() : Widget()->showMaximized();
        } else if (name == L"address_drop") {
            ToggleLocationPopup();
        } else if (name == L"search_button") {
            ApplySearchText();
        } else if (name == L"up") {
            GoUp();
        } else if (name == L"view_mode") {
            NextViewMode();
        } else if (name == L"menu_help") {
            QMenu menu(Widget());
            QAction* about = menu.addAction(QStringLiteral("关于"));
            QWidget* anchor = msg.pSender;
            const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos();
            if (menu.exec(at) == about) ShowAbout();
        } else if (name == L"refresh") {
            if (location_ == LocationKind::Archive)
                ListArchiveLevel();
            else if (location_ == LocationKind::Folder)
                NavigateToFolder(currentFolder_);
            else
                ShowComputer();
        } else if (name == L"image_compress") {
            MessageBoxW(GetHWND(), L"图片压缩功能不在首版范围内，当前按钮仅按目标样式预留。", L"Pelk压缩",
                        MB_ICONINFORMATION);
        } else if (name == L"tools") {
            MessageBoxW(GetHWND(), L"工具面板已按目标样式预留，后续可接入修复压缩包、转换格式等工具。",
                        L"Pelk压缩", MB_ICONINFORMATION);
        } else if (name == L"add") {
            OnAdd();
        } else if (name == L"extract") {
            OnExtract();
        } else if (name == L"test") {
            OnTest();
        } else if (name == L"delete") {
            OnDelete();
        } else if (name == L"cancel_task") {
            runner_.Cancel();
        } else if (name == L"desktop") {
            NavigateToFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        } else if (name == L"documents") {
            NavigateToFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        } else if (name == L"downloads") {
            const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
            if (!downloads.isEmpty()) NavigateToFolder(downloads);
        } else if (name == L"computer") {
            ShowComputer();
        }
    } else if (name == L"search" && msg.sType == L"return") {
        ApplySearchText();
        return;
    } else if (name == L"search" && msg.sType == L"textchanged") {
        if (ControlText(L"search").empty() && !filter_.isEmpty()) {
            filter_.clear();
            ApplyFilter();
        }
    }
    WindowImplBase::Notify(msg);
}

void MainWindow::OnClose() {
    if (!Widget()) return;
    const QRect frame = Widget()->isMaximized() ? Widget()->normalGeometry() : Widget()->frameGeometry();
    settings_.windowWidth = frame.width();
    settings_.windowHeight = frame.height();
}

void MainWindow::OnDestroy() {
    QApplication::quit();
}

void MainWindow::OnSize(int, int) {
    HideLocationPopup();
    LayoutFileList();
}

LRESULT MainWindow::HandleCustomMessage(UINT message, WPARAM, LPARAM lParam, BOOL& handled) {
    handled = 1;
    switch (message) {
        case kHidePopupMessage:
            HideLocationPopup();
            return 0;
        case kLayoutMessage:
            LayoutFileList();
            return 0;
        case TaskMessage::kProgress:
        case TaskMessage::kFinished:
        case TaskMessage::kNotice:
        case TaskMessage::kOverwrite:
            return HandleTaskMessage(message, lParam);
        default:
            handled = 0;
            return 0;
    }
}
