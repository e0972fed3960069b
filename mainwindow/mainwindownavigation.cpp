// Where the main window is: the drive list, a folder, or a level inside an open archive.
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QUrl>

#include "app/displayformat.h"
#include "app/pathtext.h"
#include "dialogs/archiveerrorbox.h"
#include "dialogs/passwordretry.h"
#include "engine/volumenames.h"
#include "mainwindow/archivelevel.h"
#include "mainwindow/archivetree.h"
#include "mainwindow/filelistmodel.h"
#include "mainwindow/folderlisting.h"
#include "mainwindow/mainwindow.h"
#include "platform/dui/messagebox.h"

// Moves the main window between three places held in location_: the drive list, a folder on disk,
// and a level inside an open archive. Each move returns at once while Busy() is true, and
// otherwise clears the status note, closes any archive session, fills the list through ShowRows
// and then sets the address bar and window title through SetAddress before UpdateStatusLine.
// Opening goes through TryOpenArchive, which retries with a password through AttemptWithPassword
// while an opening panel is shown. Inside an archive, innerPrefix_ names the level and
// ListArchiveLevel builds its rows from an ArchiveTree made on demand from the session's items.
// currentFolder_ keeps the folder holding the open archive, so leaving the top level returns
// there.
void MainWindow::ShowComputer() {
    if (Busy()) return;
    location_ = LocationKind::Computer;
    statusNote_.clear();
    // Drops the session, its tree, the level and the remembered password, so a later archive
    // starts without any of them.
    CloseArchive();
    currentFolder_.clear();
    ShowRows(ListDrives());
    SetAddress(QStringLiteral("此电脑"), QStringLiteral("此电脑 - Pelk压缩"));
    UpdateStatusLine();
}

void MainWindow::NavigateToFolder(const QString& path) {
    if (Busy()) return;
    // cleanPath removes "." and ".." parts and trailing separators, so C:/a/b/.. becomes C:/a; a
    // relative path resolves against the process's current directory first.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo info(absolute);
    // An empty path is refused explicitly, whatever its resolved form names.
    if (path.isEmpty() || !info.isDir() || !info.isReadable()) {
        MessageBoxW(GetHWND(), L"无法打开该文件夹。", L"Pelk压缩", MB_ICONWARNING);
        return;
    }
    location_ = LocationKind::Folder;
    statusNote_.clear();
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
            // A root such as C:/ has no parent folder, so going up from it leads to the drive
            // list.
            if (QDir(currentFolder_).isRoot()) {
                ShowComputer();
                return;
            }
            // path() of a folder path is its parent, e.g. C:/a/b gives C:/a.
            const QString parent = QFileInfo(currentFolder_).path();
            if (!parent.isEmpty()) NavigateToFolder(parent);
            return;
        }
        case LocationKind::Archive:
            // Inside an archive, going up climbs one level through ParentLevel; at the top level
            // it leaves the archive for the folder that holds it, and NavigateToFolder closes the
            // archive.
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
    const std::optional<ListItem> row = model_->Row(visibleRow);
    if (!row) return;
    switch (location_) {
        case LocationKind::Computer:
            // Drive rows without a path are not entered.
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
            // Inside an archive only folder rows do anything; activating a file row is ignored.
            if (row->isFolder) {
                innerPrefix_ = row->innerPath;
                ListArchiveLevel();
            }
            return;
    }
}

void MainWindow::Refresh() {
    // Rebuilds whatever is shown: an archive level from the cached tree, a folder by listing it
    // again, otherwise the drive list.
    if (ShowsArchive())
        ListArchiveLevel();
    else if (location_ == LocationKind::Folder)
        NavigateToFolder(currentFolder_);
    else
        ShowComputer();
}

void MainWindow::OpenArchive(const QString& path, const std::wstring& password) {
    if (Busy()) return;
    // A folder passed here is browsed rather than opened as an archive.
    if (QFileInfo(path).isDir()) {
        NavigateToFolder(path);
        return;
    }
    if (!engine_.IsLoaded()) {
        MessageBoxW(GetHWND(), L"7z.dll 未加载，无法打开压缩包。", L"Pelk压缩", MB_ICONERROR);
        return;
    }
    nameEncodingChoice_ = PelkArchive::NameEncoding::Automatic;  // a choice belongs to its archive
    const auto error = TryOpenArchive(path, password);
    // A cancelled open shows no error box.
    if (!error.Ok() && error.code != PelkArchive::ArchiveErrorCode::Cancelled)
        ShowArchiveError(GetHWND(), L"无法打开压缩包", error, PathFromQString(path));
}

PelkArchive::ArchiveError MainWindow::TryOpenArchive(const QString& path, const std::wstring& password) {
    std::unique_ptr<PelkArchive::ArchiveSession> session;
    // used starts as the given password; the password that finally opened the archive ends up here
    // and is stored in archivePassword_ below.
    std::wstring used = password;
    const auto error = AttemptWithPassword(GetHWND(), used, [&](const std::wstring& attempt) {
        OpeningProgress opening(OpeningView(), QFileInfo(path).fileName(), openingPanelDelayMs_);
        // The panel lives for one attempt only; opening_ points at it for that time and is set
        // back to null before the panel goes out of scope.
        opening_ = &opening;
        auto result = engine_.Open(PathFromQString(path), session, attempt, opening.Observer());
        opening_ = nullptr;
        return result;
    });
    // On failure nothing of the window's state changes: the previous session, level and location
    // stay.
    if (!error.Ok()) return error;
    // A name encoding chosen earlier applies here; OpenArchive resets the choice to Automatic
    // before calling, so only other callers carry one over.
    if (nameEncodingChoice_ != PelkArchive::NameEncoding::Automatic)
        session->ReadNamesAs(nameEncodingChoice_);
    session_ = std::move(session);
    // The old tree was made from the previous session's items, so it is dropped and remade by
    // ListArchiveLevel.
    archiveTree_.reset();
    location_ = LocationKind::Archive;
    innerPrefix_.clear();
    archivePassword_ = used;
    currentFolder_ = QFileInfo(QStringFromPath(session_->archivePath)).absolutePath();
    statusNote_.clear();
    ListArchiveLevel();
    return {};
}

OpeningProgress::View MainWindow::OpeningView() {
    OpeningProgress::View view;
    view.window = Widget();
    view.cancelButton = m_pm.FindControl(L"cancel_task");
    // Showing or hiding the panel also sets the bar to 0, so a new panel never starts with an old
    // value.
    view.showPanel = [this](bool shown) {
        SetTaskUi(shown, {});
        if (auto* bar = m_pm.FindControl<QProgressBar>(L"task_progress")) bar->setValue(0);
    };
    view.showProgress = [this](const QString& text, int percent) {
        if (auto* bar = m_pm.FindControl<QProgressBar>(L"task_progress")) bar->setValue(percent);
        SetTaskText(text);
    };
    return view;
}

void MainWindow::ListArchiveLevel() {
    if (!session_) return;
    // The tree is made once per session and reused for every level.
    if (!archiveTree_) archiveTree_ = ArchiveTree::Make(session_->SharedItems(), FileTypeName);
    // The rows shown go before the new level is made, so that two large levels are never held at once.
    allRows_.reset();
    if (model_) model_->SetRows(nullptr);
    ShowRows(archiveTree_->Level(innerPrefix_));
    const QString name = QFileInfo(QStringFromPath(session_->archivePath)).fileName();
    // The address is the archive's file name, a backslash and the inner prefix as stored, so the
    // top level shows the name with a bare backslash.
    SetAddress(name + QLatin1Char('\\') + innerPrefix_, name + QStringLiteral(" - Pelk压缩"));
    UpdateStatusLine();
}

void MainWindow::ReadArchiveNamesAs(PelkArchive::NameEncoding choice) {
    if (Busy() || !ShowsArchive()) return;
    nameEncodingChoice_ = choice;
    session_->ReadNamesAs(choice);
    archiveTree_.reset();  // the names it was made from changed
    // The level shown may be a folder whose name was read differently: then the top level is shown.
    if (!innerPrefix_.isEmpty() && !ArchiveHasFolder(session_->items, innerPrefix_)) innerPrefix_.clear();
    ListArchiveLevel();
}

// location_ and currentFolder_ are left as they are; callers set them.
void MainWindow::CloseArchive() {
    archiveTree_.reset();
    session_.reset();
    innerPrefix_.clear();
    archivePassword_.clear();
}

bool MainWindow::ShowsVolumeSet() const {
    return ShowsArchive() && PelkArchive::IsVolumeSetMember(session_->archivePath);
}

bool MainWindow::ShownArchiveUpdatable() const {
    // Updating needs the session's permission and refuses any member of a volume set.
    return ShowsArchive() && session_->canUpdate && !ShowsVolumeSet();
}

void MainWindow::SetAddress(const QString& address, const QString& title) {
    SetControlText(L"address", address.toStdWString());
    SetControlText(L"title_text", title.toStdWString());
    // The window title is set only when a widget exists.
    if (Widget()) Widget()->setWindowTitle(title);
}

QString MainWindow::PickerFolder() const {
    // Pickers start beside the open archive, otherwise in the folder shown, which is empty on the
    // drive list.
    return ShowsArchive() ? QStringFromPath(session_->archivePath.parent_path()) : currentFolder_;
}
