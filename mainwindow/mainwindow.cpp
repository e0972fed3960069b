/*
 * Drives the main window. It creates the file list's two views over one shared model and
 * selection, the name-encoding button and the location popup, then loads the archive engine and
 * opens a start folder. Notify dispatches the skin's clicks by control name through a static table
 * and handles the search box's return and text changes. HandleCustomMessage receives the window
 * messages posted to hide the popup and lay out the list later, and passes every other message to
 * the task runner. Settings are loaded at construction and saved, together with the view mode, at
 * destruction once the running task is stopped.
 */
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSizeGrip>
#include <QStandardPaths>
#include <QTreeView>
#include <algorithm>

#include "app/archiveerrortext.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/taskmessages.h"
#include "mainwindow/archivetree.h"
#include "mainwindow/filelistmodel.h"
#include "mainwindow/filelistview.h"
#include "mainwindow/nameencodingbutton.h"
#include "mainwindow/toolbaricons.h"
#include "platform/dui/messagebox.h"

namespace {

// These two are checked before task_ sees a message, so their numbers must differ from each other
// and from every number in kTaskMessages.
constexpr UINT kHidePopupMessage = WM_APP + 2;
constexpr UINT kLayoutMessage = WM_APP + 100;

// The message numbers the task runner posts back; HandleCustomMessage hands every message that is
// neither of the two above to task_.
constexpr TaskMessageNumbers kTaskMessages{TaskMessage::kProgress, TaskMessage::kFinished,
                                           TaskMessage::kNotice, TaskMessage::kOverwrite};

}  // namespace

MainWindow::MainWindow() : settings_(LoadSettings()), task_(*this, kTaskMessages) {
    // A stored mode outside 0..2 is clamped to the nearest valid one: 5 becomes LargeIcons and -1
    // becomes Details.
    viewMode_ = static_cast<ViewMode>(std::clamp(settings_.listViewMode, 0, 2));
}

MainWindow::~MainWindow() {
    // The task is stopped first. The view mode is copied back into the settings only here, so a
    // mode changed during the session is saved on exit.
    task_.Stop();
    settings_.listViewMode = static_cast<int>(viewMode_);
    SaveSettings(settings_);
}

HWND MainWindow::CreateCentered() {
    const HWND handle =
        Create(nullptr, L"Pelk压缩", WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, 0, 0,
               976, 640);
    CenterWindow();
    return handle;
}

void MainWindow::InitWindow() {
    // task_ gets the native handle here, before anything in this method can start a task.
    task_.SetWindow(GetHWND());
    Widget()->setAcceptDrops(true);
    if (QWidget* statusBar = m_pm.FindControl(L"status_bar"); statusBar && statusBar->layout())
        statusBar->layout()->addWidget(new QSizeGrip(statusBar));
    // Each control name doubles as the name of the icon that ToolbarIcon is asked for.
    for (const wchar_t* name : {L"add", L"extract", L"test", L"delete", L"image_compress", L"tools"}) {
        if (auto* button = m_pm.FindControl<QPushButton>(name)) {
            button->setIcon(ToolbarIcon(QString::fromWCharArray(name)));
            // The style sheet's minimum would let a narrow window cut the label ("图片压缩").
            button->ensurePolished();
            // Without the polish, the size hint would be measured before the style sheet's font
            // and padding apply.
            button->setMinimumWidth(button->sizeHint().width());
        }
    }
    if (auto* logo = m_pm.FindControl<QLabel>(L"app_logo")) {
        logo->setText({});
        // The window icon, at 20 pixels scaled for the DPI, replaces the label's text.
        logo->setPixmap(QApplication::windowIcon().pixmap(m_pm.GetDPIObj()->Scale(20)));
    }
    CreateFileList();
    CreateNameEncodingButton();
    // The opener posts the hide message before navigating, so HideLocationPopup runs again through
    // HandleCustomMessage after the navigation call.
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
    // The last folder is used only if it is still a folder; otherwise the desktop is used, and if
    // that isn't a folder either, the home folder.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QFileInfo(start).isDir()) start = QDir::homePath();
    NavigateToFolder(start);
    // Posted rather than called, so LayoutFileList runs from HandleCustomMessage after InitWindow
    // has returned.
    PostMessageW(GetHWND(), kLayoutMessage);
}

// Beside the status text, on the status line the skin lays out.
void MainWindow::CreateNameEncodingButton() {
    auto* status = m_pm.FindControl<QLabel>(L"status");
    auto* layout = status && status->parentWidget()
                       ? qobject_cast<QBoxLayout*>(status->parentWidget()->layout())
                       : nullptr;
    // Without the status label or a box layout around it, no button is created.
    if (!layout) return;
    nameEncodingButton_ = new NameEncodingButton(
        status->parentWidget(), [this](PelkArchive::NameEncoding choice) { ReadArchiveNamesAs(choice); });
    // The button is inserted right after the status label and starts hidden.
    layout->insertWidget(layout->indexOf(status) + 1, nameEncodingButton_);
    nameEncodingButton_->hide();
}

void MainWindow::CreateFileList() {
    model_ = new FileListModel();
    // The model is created without a parent; parenting it to the window's widget ties its lifetime
    // to that widget.
    model_->setParent(Widget());
    auto* details = new FileListView<QTreeView>();
    // FileListView replaces Qt's item drag with BeginArchiveDrag for the row that is current when
    // the drag starts.
    details->onStartDrag = [this](int row) { BeginArchiveDrag(row); };
    detailsView_ = details;
    detailsView_->setObjectName(QStringLiteral("fileListDetails"));
    detailsView_->setModel(model_);
    detailsView_->setRootIsDecorated(false);
    detailsView_->setUniformRowHeights(true);  // lets the view skip measuring every row
    detailsView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    detailsView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    detailsView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    detailsView_->setAllColumnsShowFocus(false);  // no row-wide focus frame (see FileListView)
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
        // In either view, a double-click activates the row under the cursor, and a press closes
        // the location popup.
        QObject::connect(view, &QAbstractItemView::doubleClicked, Widget(),
                         [this](const QModelIndex& index) { ActivateItem(index.row()); });
        QObject::connect(view, &QAbstractItemView::pressed, Widget(), [this] { HideLocationPopup(); });
    }
    // The icon view shares this selection model, so UpdateToolbar also runs for selections made in
    // the icon view.
    QObject::connect(detailsView_->selectionModel(), &QItemSelectionModel::selectionChanged, Widget(),
                     [this] { UpdateToolbar(); });
    // Both views go into the same host, and ApplyViewMode is then called to set them up for the
    // saved mode.
    m_pm.HostNativeWidget(L"file_list_host", detailsView_);
    m_pm.HostNativeWidget(L"file_list_host", iconView_);
    ApplyViewMode();
}

void MainWindow::LoadEngine() {
    const auto error = engine_.Load(PelkArchive::DefaultEngineLibraryPath());
    // On failure the window still opens, and the status label shows the error sentence in red with
    // the full message as its tooltip.
    if (error.Ok()) return;
    SetControlText(L"engine_status", L"压缩引擎不可用：" + ArchiveErrorSentence(error));
    if (auto* label = m_pm.FindControl<QLabel>(L"engine_status")) {
        label->setStyleSheet(QStringLiteral("color: #F53F3F;"));
        label->setToolTip(QString::fromStdWString(error.message));
    }
}

void MainWindow::ShowHelpMenu(QWidget* anchor) {
    QMenu menu(Widget());
    QAction* about = menu.addAction(QStringLiteral("关于"));
    // The menu opens under the anchor's lower-left corner, or at the cursor when there is no
    // sender.
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos();
    // exec blocks until the menu closes; only choosing "关于" opens the about dialog.
    if (menu.exec(at) == about) AboutDialog::Show(GetHWND());
}

void MainWindow::ShowNotReadyNote(const wchar_t* text) {
    MessageBoxW(GetHWND(), text, L"Pelk压缩", MB_ICONINFORMATION);
}

void MainWindow::Notify(TNotifyUI& msg) {
    using Handler = void (*)(MainWindow&, TNotifyUI&);
    struct Click {
        const wchar_t* name;
        Handler handler;
    };
    // Built once. Each lambda captures nothing, so it converts to the plain function pointer
    // Handler and gets the window as an argument.
    static const Click kClicks[] = {
        {L"close", [](MainWindow& window, TNotifyUI&) { window.Close(1); }},
        {L"minimize", [](MainWindow& window, TNotifyUI&) { window.Widget()->showMinimized(); }},
        {L"maximize",
         [](MainWindow& window, TNotifyUI&) {
             QWidget* widget = window.Widget();
             widget->isMaximized() ? widget->showNormal() : widget->showMaximized();
         }},
        {L"address_drop", [](MainWindow& window, TNotifyUI&) { window.ToggleLocationPopup(); }},
        {L"search_button", [](MainWindow& window, TNotifyUI&) { window.ApplySearchText(); }},
        {L"up", [](MainWindow& window, TNotifyUI&) { window.GoUp(); }},
        {L"view_mode", [](MainWindow& window, TNotifyUI&) { window.NextViewMode(); }},
        {L"menu_help", [](MainWindow& window, TNotifyUI& msg) { window.ShowHelpMenu(msg.pSender); }},
        {L"refresh", [](MainWindow& window, TNotifyUI&) { window.Refresh(); }},
        {L"image_compress",
         [](MainWindow& window, TNotifyUI&) {
             window.ShowNotReadyNote(L"图片压缩功能不在首版范围内，当前按钮仅按目标样式预留。");
         }},
        {L"tools",
         [](MainWindow& window, TNotifyUI&) {
             window.ShowNotReadyNote(L"工具面板已按目标样式预留，后续可接入修复压缩包、转换格式等工具。");
         }},
        {L"add", [](MainWindow& window, TNotifyUI&) { window.OnAdd(); }},
        {L"extract", [](MainWindow& window, TNotifyUI&) { window.OnExtract(); }},
        {L"test", [](MainWindow& window, TNotifyUI&) { window.OnTest(); }},
        {L"delete", [](MainWindow& window, TNotifyUI&) { window.OnDelete(); }},
        {L"cancel_task",
         [](MainWindow& window, TNotifyUI&) {
             // Cancel goes to the archive being opened while there is one, and otherwise to the
             // running task.
             if (window.opening_) {
                 window.opening_->Cancel();
             } else {
                 window.task_.Cancel();
             }
         }},
        {L"desktop",
         [](MainWindow& window, TNotifyUI&) {
             window.NavigateToFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
         }},
        {L"documents",
         [](MainWindow& window, TNotifyUI&) {
             window.NavigateToFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
         }},
        {L"downloads",
         [](MainWindow& window, TNotifyUI&) {
             const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
             // An unknown downloads folder makes this button do nothing.
             if (!downloads.isEmpty()) window.NavigateToFolder(downloads);
         }},
        {L"computer", [](MainWindow& window, TNotifyUI&) { window.ShowComputer(); }},
    };
    const std::wstring& name = msg.sName;
    if (msg.sType == L"click") {
        // Every click except one on the drop button closes the popup first, so the drop button can
        // toggle the popup rather than reopen it.
        if (name != L"address_drop") HideLocationPopup();
        const auto click = std::find_if(std::begin(kClicks), std::end(kClicks),
                                        [&name](const Click& entry) { return name == entry.name; });
        if (click != std::end(kClicks)) {
            click->handler(*this, msg);
            // After close, the message is not passed on to WindowImplBase::Notify.
            if (name == L"close") return;
        }
    } else if (name == L"search" && msg.sType == L"return") {
        ApplySearchText();
        // Return in the search box is handled here and is not passed on to the base Notify.
        return;
    } else if (name == L"search" && msg.sType == L"textchanged") {
        // Emptying the box removes the filter at once; any other edit waits for return or the
        // search button.
        if (ControlText(L"search").empty() && !filter_.isEmpty()) {
            filter_.clear();
            ApplyFilter();
        }
    }
    WindowImplBase::Notify(msg);
}

void MainWindow::OnClose() {
    if (!Widget()) return;
    // When the window is maximized, its normal geometry is saved instead, so the next start gets
    // the restored size rather than the screen's.
    const QRect frame = Widget()->isMaximized() ? Widget()->normalGeometry() : Widget()->frameGeometry();
    const QSize size = Dui::FitToScreen(frame.size(), Widget());
    settings_.windowWidth = size.width();
    settings_.windowHeight = size.height();
}

void MainWindow::OnDestroy() {
    // Destroying the main window ends the application.
    QApplication::quit();
}

void MainWindow::OnSize(int, int) {
    HideLocationPopup();
    LayoutFileList();
}

LRESULT MainWindow::HandleCustomMessage(UINT message, WPARAM, LPARAM lParam, BOOL& handled) {
    // handled stays true for the two messages of this window; for any other message,
    // task_.HandleMessage decides whether it was one of the task's.
    handled = 1;
    if (message == kHidePopupMessage) {
        HideLocationPopup();
    } else if (message == kLayoutMessage) {
        LayoutFileList();
    } else {
        handled = task_.HandleMessage(message, lParam);
    }
    return 0;
}
