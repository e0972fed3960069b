// The program's browser window: the drive list, file-system folders and the levels inside an open
// archive, in one virtual file list with three view modes, a search filter, an address box with a
// popup of quick locations, and a status line. Runs on the window thread only.
//
// The class is spread over files by concern: mainwindow.cpp (set-up, events, the control table),
// mainwindownavigation.cpp (where the window is), mainwindowviews.cpp (the list, selection, status
// line and toolbar), mainwindowcommands.cpp (add, extract, test, delete, drop in),
// mainwindowdrag.cpp (drag out) and mainwindowtask.cpp (the task panel and what follows a task).
#pragma once

#include <QPointer>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/settings.h"
#include "dialogs/windowtask.h"
#include "engine/archiveengine.h"
#include "engine/extractreport.h"
#include "mainwindow/listitem.h"
#include "mainwindow/locationpopup.h"
#include "mainwindow/openingprogress.h"
#include "mainwindow/rowsource.h"
#include "platform/dui/windowimplbase.h"

class ArchiveTree;
class FileListModel;
class NameEncodingButton;
class QAbstractItemView;
class QListView;
class QTreeView;

class MainWindow : public WindowImplBase, private TaskView {
public:
    MainWindow();
    ~MainWindow() override;
    // Creates the window at its first size, 976 × 640 scaled (cut to a smaller screen), whatever
    // size it was closed at, and centres it. The size saved at the last close is only kept.
    HWND CreateCentered();

    // Where the window is.
    void ShowComputer();
    void NavigateToFolder(const QString& path);
    void GoUp();
    void ActivateItem(int visibleRow);
    void OpenArchive(const QString& path, const std::wstring& password);

    // The commands, each returning at once while a task is active.
    void OnAdd();
    void OnExtract();
    void OnTest();
    void OnDelete();
    // Drop in: open a single archive, add into the shown archive, or create a new archive.
    void OnDropFiles(const std::vector<std::wstring>& paths) override;
    // Drag out (mainwindowdrag.cpp): the selection is extracted into a drag folder only when the
    // drop target asks, with a progress window; when the target did not take the files it made,
    // the user is told and offered their folder.
    void BeginArchiveDrag(int visibleRow);
    std::vector<std::wstring> ExtractForDrag(const std::vector<int>& rows,
                                             const std::vector<std::uint32_t>& indices,
                                             const std::wstring& password);
    // Test builds only: every later drag-out extraction is held this long (zero: not at all), as a
    // big item would be, so that a drop target's patience can be tried with a small archive.
    static void HoldDragExtractionsForTests(std::chrono::milliseconds hold);
    // Reads the open archive's names stored in a legacy encoding again with `choice` and lists them
    // (the status line's encoding menu); the choice holds for this archive until another is opened.
    void ReadArchiveNamesAs(PelkArchive::NameEncoding choice);
    // Shows or hides the task panel; the list and the toolbar wait while it is shown.
    void SetTaskUi(bool shown, const QString& text);

    void Notify(TNotifyUI& msg) override;

    // For the window's own tests, tools and the program's entry.
    LocationKind Location() const { return location_; }
    ViewMode CurrentViewMode() const { return viewMode_; }
    const QString& CurrentFolder() const { return currentFolder_; }
    const QString& InnerPrefix() const { return innerPrefix_; }
    // A copy of the rows the list shows (for tests; a level can hold a million rows).
    std::vector<ListItem> VisibleRows() const;
    int VisibleRowCount() const;
    std::optional<ListItem> VisibleRow(int index) const;  // none outside 0..VisibleRowCount()-1
    std::vector<int> SelectedRows() const;
    std::vector<QString> SelectedPaths() const;
    std::vector<std::uint32_t> SelectedArchiveIndices() const;
    std::optional<QString> SingleSelectedArchive() const;
    const PelkArchive::ArchiveSession* Session() const { return session_.get(); }
    const AppSettings& Settings() const { return settings_; }
    QAbstractItemView* ActiveView() const;
    LocationPopup* Popup() const { return popup_; }
    bool TaskRunning() const { return task_.Running(); }
    // How long an opening archive leaves the window as it was before its progress is shown
    // (OpeningProgress::kDelayMs; tests set 0 to see it at the first report).
    void SetOpeningPanelDelay(int milliseconds) { openingPanelDelayMs_ = milliseconds; }

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/main.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressMainWindow"; }
    void InitWindow() override;
    void OnClose() override;
    void OnDestroy() override;
    void OnSize(int width, int height) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    // A task that decodes or rewrites the archive with its password.
    using PasswordWork = std::function<PelkArchive::ArchiveError(const std::wstring& password,
                                                                 const PelkArchive::CancellationToken&,
                                                                 const PelkArchive::TaskCallbacks&)>;

    // What happens once a task has ended, decided by the command that started it.
    struct AfterTask {
        QString reopenArchive;  // the archive the task rewrote: open it again...
        QString reopenLevel;    // ...at this level while it still exists
        QString selectFile;     // a new archive: show its folder with it selected
        // A task run without a password that ended with code WrongPassword asks for one and runs
        // this again with it, under `title`, as opening does; a dismissed prompt ends quietly.
        QString title;
        PasswordWork retry;
        std::filesystem::path stageRoot;  // an add's stage, kept for a run again, removed at the end
        // An extraction's report, filled by the task (each run anew), and where it extracted to:
        // its ending is shown as dialogs/extractreportdialog.h decides.
        std::shared_ptr<PelkArchive::ExtractReport> extractReport;
        std::filesystem::path extractDestination;
    };
    static AfterTask ReopenAfterTask(QString archive, QString level) {
        AfterTask after;
        after.reopenArchive = std::move(archive);
        after.reopenLevel = std::move(level);
        return after;
    }
    static AfterTask SelectAfterTask(QString file) {
        AfterTask after;
        after.selectFile = std::move(file);
        return after;
    }

    // Set-up (mainwindow.cpp).
    void CreateFileList();
    void CreateNameEncodingButton();
    void LoadEngine();
    void ShowHelpMenu(QWidget* anchor);
    void ShowNotReadyNote(const wchar_t* text);

    // Where the window is (mainwindownavigation.cpp).
    // An archive is open and its level is what the list shows.
    bool ShowsArchive() const { return location_ == LocationKind::Archive && session_; }
    // The shown archive is a numbered volume set, which is never updated.
    bool ShowsVolumeSet() const;
    // The shown archive can be added to and deleted from: its format can be written and it is not
    // a volume set.
    bool ShownArchiveUpdatable() const;
    // OpenArchive without its message box: the error, or Cancelled for a dismissed prompt or a
    // cancelled opening.
    PelkArchive::ArchiveError TryOpenArchive(const QString& path, const std::wstring& password);
    // The task panel as the progress of an opening archive.
    OpeningProgress::View OpeningView();
    void ListArchiveLevel();
    void CloseArchive();
    void Refresh();
    void SetAddress(const QString& address, const QString& title);
    // The folder the pickers open in: the one shown, or the one holding the open archive.
    QString PickerFolder() const;

    // The list and its surroundings (mainwindowviews.cpp).
    void ShowRows(std::vector<ListItem> rows);
    void ShowRows(std::shared_ptr<const RowSource> rows);
    void ApplySearchText();
    void ApplyFilter();
    void NextViewMode();
    void ApplyViewMode();
    void LayoutFileList();
    void SelectItemByPath(const QString& path);
    void UpdateStatusLine();
    void UpdateNameEncodingButton();
    void UpdateToolbar();
    void ToggleLocationPopup();
    void HideLocationPopup();

    // Commands (mainwindowcommands.cpp).
    // What an add into the open archive writes with: the level and solid mode `chosen`, and the
    // archive's own format, password and encryption (never the dialog's), without volumes.
    PelkArchive::CompressionOptions OptionsForOpenArchive(PelkArchive::CompressionOptions chosen = {}) const;
    // The add and create tasks shared by the toolbar and drops. Adding closes the archive, which
    // is reopened at the same level when the task ends; a created archive is selected then.
    void AddToOpenArchive(const std::vector<std::filesystem::path>& sources,
                          const PelkArchive::CompressionOptions& options);
    void CreateArchive(const std::filesystem::path& output, const std::vector<std::filesystem::path>& sources,
                       const PelkArchive::CompressionOptions& options);

    // The task (mainwindowtask.cpp).
    // A task is active or its end has not been handled yet (the panel is still shown): every
    // command returns at once, so a late completion can never end a newer task.
    bool Busy() const { return taskPanelVisible_ || task_.Active(); }
    void StartTask(const QString& title, WindowTask::Work work, AfterTask after = {});
    // A task run with `password` that is run again when it needs another one (AfterTask::retry).
    void StartPasswordTask(const QString& title, PasswordWork work, const std::wstring& password,
                           AfterTask after = {});
    // A reopen after a task that failed or was cancelled: the archive's folder, and why.
    void ShowReopenFailure(const QString& archive, const PelkArchive::ArchiveError& error);
    PelkArchive::TaskCallbacks MakeCallbacks() const { return task_.Callbacks(); }
    void ShowTaskProgress(const PelkArchive::TaskProgress& progress) override;
    void ShowTaskNotice(const std::wstring& text) override;
    PelkArchive::OverwriteDecision AskOverwrite(const std::filesystem::path& path) override;
    // Every task's ending: the panel goes.
    void OnTaskFinished(const PelkArchive::ArchiveError& result) override;
    // Then: a run again with another password, or the failure shown, a wrong password forgotten,
    // and what the command asked for.
    void FollowTask(PelkArchive::ArchiveError result, const AfterTask& after);
    // The task panel's line, elided in the middle to the width the panel leaves it.
    void SetTaskText(const QString& text);

    AppSettings settings_;
    PelkArchive::ArchiveEngine engine_;
    std::unique_ptr<PelkArchive::ArchiveSession> session_;
    std::unique_ptr<PelkArchive::ArchiveSession>
        extractionSession_;  // an archive extracted from a folder view
    LocationKind location_ = LocationKind::Computer;
    ViewMode viewMode_ = ViewMode::Details;
    QString currentFolder_;
    QString innerPrefix_;
    std::wstring archivePassword_;
    // The drag folder whose files the running drag offers the target; empty while none was made.
    std::filesystem::path dragCopy_;
    PelkArchive::ExtractReport dragReport_;  // what the last drag-out extraction left out
    bool dragging_ = false;  // from the start of a drag out until the drop target is done with it
    PelkArchive::NameEncoding nameEncodingChoice_ = PelkArchive::NameEncoding::Automatic;
    // The level's rows, shared with the model, which shows all of them or those the filter kept.
    std::shared_ptr<const RowSource> allRows_;
    std::shared_ptr<const ArchiveTree>
        archiveTree_;  // of session_'s items, made when a level is first listed
    QString filter_;
    QString statusNote_;  // said after the status line's own text until the window moves
    bool taskPanelVisible_ = false;
    OpeningProgress* opening_ = nullptr;  // while an archive opens
    int openingPanelDelayMs_ = OpeningProgress::kDelayMs;

    FileListModel* model_ = nullptr;
    QTreeView* detailsView_ = nullptr;
    QListView* iconView_ = nullptr;
    NameEncodingButton* nameEncodingButton_ = nullptr;  // on the status line, owned by it
    QPointer<LocationPopup> popup_;                     // a child of the window's widget, which owns it
    // Last: goes first, so its worker is joined before anything the task uses.
    WindowTask task_;
};
