// The program's browser window: the drive list, file-system folders and the levels inside an open
// archive, in one virtual file list with three view modes, a search filter, an address box with a
// popup of quick locations, and a status line. Runs on the window thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/settings.h"
#include "engine/archiveengine.h"
#include "engine/taskrunner.h"
#include "mainwindow/listitem.h"
#include "mainwindow/locationpopup.h"
#include "platform/dui/windowimplbase.h"

class FileListModel;
class QFileDialog;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QTreeView;

class MainWindow : public WindowImplBase {
public:
    MainWindow();
    ~MainWindow() override;

    void ShowComputer();
    void NavigateToFolder(const QString& path);
    void GoUp();
    void ActivateItem(int visibleRow);
    void ApplyViewMode();
    void ApplyFilter();
    void ApplySearchText();
    void LayoutFileList();
    void SelectItemByPath(const QString& path);
    void UpdateStatusLine();
    void UpdateToolbar();
    std::vector<int> SelectedRows() const;
    std::vector<QString> SelectedPaths() const;
    std::optional<QString> SingleSelectedArchive() const;

    void OpenArchive(const QString& path, const std::wstring& password);
    void ListArchiveLevel();
    std::vector<std::uint32_t> SelectedArchiveIndices() const;

    // Toolbar operations, run as tasks on the window's runner while the task panel is shown.
    void OnAdd();
    // Drag out: the selection is extracted into a drag folder only when the drop target asks.
    void BeginArchiveDrag(int visibleRow);
    std::vector<std::wstring> ExtractForDrag(const std::vector<int>& rows,
                                             const std::vector<std::uint32_t>& indices,
                                             const std::wstring& password);
    // Drop in: open a single archive, add into the shown archive, or create a new archive.
    void OnDropFiles(const std::vector<std::wstring>& paths) override;
    void OnExtract();
    void OnTest();
    void OnDelete();
    void StartTask(const QString& title, PelkArchive::TaskRunner::Task task, const QString& reopenPath);
    PelkArchive::TaskCallbacks MakeCallbacks() const;
    void SetTaskUi(bool shown, const QString& text);
    void OnTaskFinished(const PelkArchive::ArchiveError& result);
    bool TaskRunning() const { return runner_.IsBusy(); }

    void ToggleLocationPopup();
    void HideLocationPopup();

    // For the window's own tests and tools.
    LocationKind Location() const { return location_; }
    ViewMode CurrentViewMode() const { return viewMode_; }
    const QString& CurrentFolder() const { return currentFolder_; }
    const QString& InnerPrefix() const { return innerPrefix_; }
    const std::vector<ListItem>& VisibleRows() const;
    const PelkArchive::ArchiveSession* Session() const { return session_.get(); }
    const AppSettings& Settings() const { return settings_; }
    QAbstractItemView* ActiveView() const;
    LocationPopup* Popup() const { return popup_; }

    void Notify(TNotifyUI& msg) override;

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/main.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressMainWindow"; }
    void InitWindow() override;
    void OnClose() override;
    void OnDestroy() override;
    void OnSize(int width, int height) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    void CreateFileList();
    void LoadEngine();
    void ShowRows(std::vector<ListItem> rows);
    void CloseArchive();
    void SetAddress(const QString& address, const QString& title);
    void NextViewMode();
    void ShowAbout();
    // A task is running or its end has not been handled yet (the panel is still shown): every
    // command returns at once, so a late completion can never end a newer task.
    bool Busy() const;
    bool AskPassword(std::wstring& password);
    // The shown archive can be added to and deleted from: it is open, its format can be written
    // and it is not a volume set (which the engine does not update).
    bool ShownArchiveUpdatable() const;
    bool ShowsVolumeSet() const;
    QString PickerFolder() const;
    void PreparePicker(QFileDialog& dialog);
    std::vector<std::filesystem::path> ChooseFilesToAdd();
    // The save picker for a new archive; `format` in and out. Nothing when cancelled.
    std::optional<std::filesystem::path> ChooseArchiveToCreate(PelkArchive::ArchiveFormat& format);
    // The add and create tasks shared by the toolbar and drops. Adding closes the archive, which
    // is reopened at the same level when the task ends; a created archive is selected then.
    PelkArchive::CompressionOptions OptionsForOpenArchive() const;
    void AddToOpenArchive(const std::vector<std::filesystem::path>& sources,
                          const PelkArchive::CompressionOptions& options);
    void CreateArchive(const std::filesystem::path& output, const std::vector<std::filesystem::path>& sources,
                       const PelkArchive::CompressionOptions& options);
    LRESULT HandleTaskMessage(UINT message, LPARAM lParam);
    // The task panel's line, elided in the middle to its fixed width (the whole text as tooltip).
    void SetTaskText(const QString& text);

    AppSettings settings_;
    PelkArchive::ArchiveEngine engine_;
    std::unique_ptr<PelkArchive::ArchiveSession> session_;
    PelkArchive::TaskRunner runner_;
    LocationKind location_ = LocationKind::Computer;
    ViewMode viewMode_ = ViewMode::Details;
    QString currentFolder_;
    QString innerPrefix_;
    std::wstring archivePassword_;
    std::vector<ListItem> allRows_;
    QString filter_;
    bool taskPanelVisible_ = false;
    std::unique_ptr<PelkArchive::ArchiveSession>
        extractionSession_;  // an archive extracted from the folder view
    QString reopenPath_;
    QString restorePrefix_;
    QString selectPath_;

    FileListModel* model_ = nullptr;
    QTreeView* detailsView_ = nullptr;
    QListView* iconView_ = nullptr;
    QPointer<LocationPopup> popup_;  // a child of the window's widget, which owns it
};
