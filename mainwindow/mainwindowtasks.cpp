// The main window's archive operations: add, extract, test and delete, run on the window's task
// runner while the task panel is shown; files dropped on the window; rows dragged out of an archive.
// The messages of a task and their protocol: dialogs/taskmessages.h.
#include <QAbstractItemView>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QSet>
#include <QTreeView>

#include <QFileDialog>

#include "dialogs/compressiondialog.h"
#include "dialogs/extractdialog.h"
#include "dialogs/passworddialog.h"
#include "dialogs/taskmessages.h"
#include "mainwindow/archivelevel.h"
#include "mainwindow/filedropdataobject.h"
#include "mainwindow/filelistmodel.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/staging.h"
#include "mainwindow/trash.h"
#include "platform/dui/dragdrop.h"
#include "platform/dui/messagebox.h"
#include "platform/naming/archivenames.h"
#include "platform/text/utf.h"

// Runs the window's archive operations (extract, test, delete, add and create) on runner_ and
// answers their reports on the window. MakeCallbacks turns the engine's progress, notice and
// overwrite callbacks into window messages that HandleTaskMessage handles; the result comes back
// the same way and reaches OnTaskFinished. Operations that rewrite the open archive close the
// session first and store its path in reopenPath_ and the level in restorePrefix_, so
// OnTaskFinished can reopen it at that level; creating stores selectPath_ instead, so the new file
// is shown selected. Dropped files are opened, added or compressed, and rows dragged out of an
// archive are extracted to a temporary folder.
PelkArchive::TaskCallbacks MainWindow::MakeCallbacks() const {
    const HWND window = GetHWND();
    PelkArchive::TaskCallbacks callbacks;
    // Progress is posted, so the running work does not wait for the window to paint it.
    callbacks.onProgress = PostProgressTo(window, TaskMessage::kProgress);
    callbacks.onMessage = [window](const std::wstring& text) {
        // Nothing is posted once the window is gone.
        if (IsWindow(window))
            PostMessageW(window, TaskMessage::kNotice, 0, std::make_unique<NoticePayload>(text));
    };
    callbacks.onOverwrite = [window](const std::filesystem::path& path) {
        OverwriteRequest request;
        request.path = path;
        // A closed window cancels at once, since no one could answer.
        if (!IsWindow(window)) return PelkArchive::OverwriteDecision::Cancel;
        // Sent rather than posted: the caller waits until HandleTaskMessage has written its answer
        // into request, which lives on this stack until then; a zero result cancels.
        if (!SendMessageW(window, TaskMessage::kOverwrite, 0, std::make_unique<OverwriteQuestion>(&request)))
            return PelkArchive::OverwriteDecision::Cancel;
        return request.decision;
    };
    return callbacks;
}

void MainWindow::SetTaskUi(bool shown, const QString& text) {
    taskPanelVisible_ = shown;
    SetControlVisible(L"task_panel", shown);
    SetTaskText(text);
    if (detailsView_) detailsView_->setEnabled(!shown);
    if (iconView_) iconView_->setEnabled(!shown);
    UpdateToolbar();
}

void MainWindow::SetTaskText(const QString& text) {
    auto* label = m_pm.FindControl<QLabel>(L"task_text");
    if (!label) return;
    // A long text is cut in the middle to the label's maximum width, keeping its start and end,
    // and the full text stays in the tooltip.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->maximumWidth()));
    label->setToolTip(text);
}

void MainWindow::StartTask(const QString& title, PelkArchive::TaskRunner::Task task,
                           const QString& reopenPath) {
    // Join waits for any earlier run to end before reopenPath_ is overwritten and a new run
    // starts.
    runner_.Join();
    reopenPath_ = reopenPath;
    SetTaskUi(true, title);
    // The result is posted back as kFinished and reaches OnTaskFinished through HandleTaskMessage.
    const bool started = runner_.Start(std::move(task), PostResultTo(GetHWND(), TaskMessage::kFinished));
    if (!started) SetTaskUi(false, {});
}

void MainWindow::OnTaskFinished(const PelkArchive::ArchiveError& result) {
    // Join lets the finished run end before the session it used is released.
    runner_.Join();
    extractionSession_.reset();
    SetTaskUi(false, {});
    // A wrong password is forgotten so later operations ask again.
    if (result.code == PelkArchive::ArchiveErrorCode::WrongPassword) archivePassword_.clear();
    if (!result.Ok() && result.code != PelkArchive::ArchiveErrorCode::Cancelled)
        MessageBoxW(GetHWND(), result.message, L"操作失败", MB_ICONERROR);
    // A pending selection wins over a reopen; std::exchange empties selectPath_ so it is used only
    // once.
    if (!selectPath_.isEmpty()) {
        const QString select = std::exchange(selectPath_, {});
        if (result.Ok() && QFileInfo::exists(select)) {
            NavigateToFolder(QFileInfo(select).absolutePath());
            SelectItemByPath(select);
        }
        return;
    }
    if (reopenPath_.isEmpty()) return;
    const QString reopen = std::exchange(reopenPath_, {});
    // The saved level is taken as well, so it never carries over to a later reopen.
    const QString prefix = std::exchange(restorePrefix_, {});
    if (!QFileInfo::exists(reopen)) {
        NavigateToFolder(currentFolder_);
        return;
    }
    // OpenArchive lists the top level; the saved level then comes back if the rewritten archive
    // still has it. If the reopen fails, session_ stays null and the level is skipped.
    OpenArchive(reopen, archivePassword_);
    if (!prefix.isEmpty() && session_ && ArchiveHasFolder(session_->items, prefix)) {
        innerPrefix_ = prefix;
        ListArchiveLevel();
    }
}

bool MainWindow::AskPassword(std::wstring& password) {
    return PasswordDialog::Ask(GetHWND(), password);
}

void MainWindow::OnExtract() {
    if (Busy() || !engine_.IsLoaded()) return;
    const PelkArchive::ArchiveSession* session = nullptr;
    std::vector<std::uint32_t> indices;
    std::wstring password;
    // In the archive view the open session, its selection and its password are used; in a folder
    // the single selected archive is opened into extractionSession_, asking for a password only
    // when the first open reports it wrong.
    const bool archiveView = location_ == LocationKind::Archive && session_;
    if (archiveView) {
        session = session_.get();
        indices = SelectedArchiveIndices();
        password = archivePassword_;
    } else {
        const auto archive = SingleSelectedArchive();
        if (!archive) return;
        const auto path = Platform::PathFromWide(archive->toStdWString());
        // Opened first with an empty password.
        auto error = engine_.Open(path, extractionSession_, L"");
        if (error.code == PelkArchive::ArchiveErrorCode::WrongPassword) {
            if (!AskPassword(password)) return;
            error = engine_.Open(path, extractionSession_, password);
        }
        if (!error.Ok()) {
            MessageBoxW(GetHWND(), error.message, L"无法打开压缩包", MB_ICONERROR);
            return;
        }
        session = extractionSession_.get();
    }
    const auto archivePath = session->archivePath;
    // The suggested destination is a folder named after the archive, placed beside it.
    ExtractDialog dialog(Platform::ParentOrCurrentFolder(archivePath) /
                         Platform::ArchiveFolderName(archivePath));
    dialog.Create(GetHWND(), L"解压文件", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 520, 190);
    dialog.CenterWindow();
    // Any dialog result other than 1 abandons the extraction and drops the session opened for it.
    if (dialog.ShowModal() != 1) {
        extractionSession_.reset();
        return;
    }
    // A password is asked before the run only when selected items are encrypted; in the archive
    // view it is then kept for later operations.
    if (password.empty() && session->HasEncryptedItems(indices)) {
        if (!AskPassword(password)) {
            extractionSession_.reset();
            return;
        }
        if (archiveView) archivePassword_ = password;
    }
    PelkArchive::ExtractOptions options;
    options.destination = dialog.Destination();
    options.password = password;
    // Existing files raise a question through onOverwrite, answered by HandleTaskMessage.
    options.overwriteMode = PelkArchive::OverwriteMode::Ask;
    options.restoreTimes = true;
    StartTask(QStringLiteral("正在解压"),
              [this, session, indices, options,
               callbacks = MakeCallbacks()](const PelkArchive::CancellationToken& token) {
                  return engine_.Extract(session, indices, options, token, callbacks);
              },
              {});
}

void MainWindow::OnTest() {
    if (Busy() || location_ != LocationKind::Archive || !session_) return;
    StartTask(QStringLiteral("正在测试压缩包"),
              [this, session = session_.get(), indices = SelectedArchiveIndices(),
               callbacks = MakeCallbacks()](const PelkArchive::CancellationToken& token) {
                  return engine_.Test(session, indices, token, callbacks);
              },
              {});
}

void MainWindow::OnDelete() {
    if (Busy()) return;
    if (location_ == LocationKind::Folder) {
        const auto paths = SelectedPaths();
        if (paths.empty()) return;
        const std::wstring question =
            L"确定删除选中的 " + std::to_wstring(paths.size()) + L" 个项目吗？\r\n文件将移动到回收站。";
        if (MessageBoxW(GetHWND(), question, L"Pelk压缩", MB_ICONQUESTION | MB_YESNO) != IDYES) return;
        bool failed = false;
        // Every path is tried even after a failure, since the call comes before ||; failed turns
        // true if any move fails.
        for (const QString& path : paths)
            failed = !MoveToDesktopTrash(path) || failed;
        if (failed)
            MessageBoxW(GetHWND(), L"删除失败，请检查文件是否被占用或权限是否不足。", L"Pelk压缩",
                        MB_ICONERROR);
        // The folder is listed again so moved items disappear.
        NavigateToFolder(currentFolder_);
        return;
    }
    if (!ShownArchiveUpdatable()) return;
    const auto indices = SelectedArchiveIndices();
    if (indices.empty()) return;
    if (MessageBoxW(GetHWND(), L"确定从压缩包中删除选中的项目吗？", L"Pelk压缩",
                    MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    const auto archive = session_->archivePath;
    const std::wstring password = archivePassword_;
    // The level is saved and the session closed before the run; the archive path passed last makes
    // OnTaskFinished reopen it.
    restorePrefix_ = innerPrefix_;
    session_.reset();
    StartTask(
        QStringLiteral("正在更新压缩包"),
        [this, archive, indices, password,
         callbacks = MakeCallbacks()](const PelkArchive::CancellationToken& token) {
            return engine_.Delete(archive, indices, password, token, callbacks);
        },
        QString::fromStdWString(Platform::WideFromPath(archive)));
}

// Handles each message that MakeCallbacks and StartTask send or post to the window; every case
// returns 0.
LRESULT MainWindow::HandleTaskMessage(UINT message, LPARAM lParam) {
    switch (message) {
        case TaskMessage::kProgress: {
            const auto& progress = PayloadOf<ProgressPayload>(lParam)->progress;
            if (auto* bar = m_pm.FindControl<QProgressBar>(L"task_progress"))
                bar->setValue(WholePercent(progress));
            if (!progress.currentItem.empty()) SetTaskText(QString::fromStdWString(progress.currentItem));
            return 0;
        }
        case TaskMessage::kNotice:
            SetTaskText(QString::fromStdWString(PayloadOf<NoticePayload>(lParam)->text));
            return 0;
        case TaskMessage::kOverwrite: {
            // request belongs to the waiting overwrite callback; the answer is written into it
            // before this returns, which lets the caller go on.
            OverwriteRequest* request = PayloadOf<OverwriteQuestion>(lParam)->request;
            const std::wstring text =
                L"文件已存在：\n" + Platform::WideFromPath(request->path) + L"\n\n是否覆盖？";
            switch (MessageBoxW(GetHWND(), text, L"解压冲突", MB_ICONQUESTION | MB_YESNOCANCEL)) {
                case IDYES:
                    request->decision = PelkArchive::OverwriteDecision::Overwrite;
                    break;
                case IDNO:
                    request->decision = PelkArchive::OverwriteDecision::Skip;
                    break;
                // Cancel, closing the box or any other result stops the extraction.
                default:
                    request->decision = PelkArchive::OverwriteDecision::Cancel;
                    break;
            }
            return 0;
        }
        case TaskMessage::kFinished:
            OnTaskFinished(PayloadOf<ResultPayload>(lParam)->result);
            return 0;
        default:
            return 0;
    }
}

// The pickers open where the user is (the folder shown, or the one holding the open archive), at
// a size that shows names, sizes and dates without cutting them, under one name tests look for.
QString MainWindow::PickerFolder() const {
    if (location_ == LocationKind::Archive && session_)
        return QString::fromStdWString(Platform::WideFromPath(session_->archivePath.parent_path()));
    return currentFolder_;
}

void MainWindow::PreparePicker(QFileDialog& dialog) {
    dialog.setObjectName(QStringLiteral("PelkCompressFilePicker"));
    const CDPI& dpi = *m_pm.GetDPIObj();
    // Scaled by the window's DPI, so the picker is 760 by 480 logical units.
    dialog.resize(dpi.Scale(760), dpi.Scale(480));
    // The toolkit's picker keeps narrow fixed columns; the name takes what the others leave.
    if (auto* list = dialog.findChild<QTreeView*>()) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        // Column 0 stretches, so its width entry is unused; columns 1 to 3 get 90, 120 and 150
        // scaled units.
        const int widths[] = {0, dpi.Scale(90), dpi.Scale(120), dpi.Scale(150)};
        for (int column = 1; column < 4; ++column)
            header->resizeSection(column, widths[column]);
    }
}

std::vector<std::filesystem::path> MainWindow::ChooseFilesToAdd() {
    QFileDialog dialog(Widget(), QStringLiteral("添加文件"), PickerFolder());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    PreparePicker(dialog);
    std::vector<std::filesystem::path> paths;
    // A cancelled picker gives an empty list, which callers treat as nothing to add.
    if (dialog.exec() != QDialog::Accepted) return paths;
    for (const QString& file : dialog.selectedFiles())
        paths.push_back(Platform::PathFromWide(file.toStdWString()));
    return paths;
}

void MainWindow::OnAdd() {
    // Nothing is added on the drive list or to a volume set.
    if (Busy() || !engine_.IsLoaded() || location_ == LocationKind::Computer || ShowsVolumeSet()) return;
    const bool archiveView = location_ == LocationKind::Archive && session_;
    std::vector<std::filesystem::path> sources;
    if (!archiveView) {
        // In a folder the selected paths are the sources; in the archive view, or with nothing
        // selected, the picker asks for them.
        for (const QString& path : SelectedPaths())
            sources.push_back(Platform::PathFromWide(path.toStdWString()));
    }
    if (sources.empty()) sources = ChooseFilesToAdd();
    if (sources.empty()) return;

    PelkArchive::CompressionOptions options =
        archiveView ? OptionsForOpenArchive() : PelkArchive::CompressionOptions();
    // The suggested name is the first source's stem, with a count suffix when there are several,
    // e.g. three sources give a suffix holding 3; an empty stem falls back to archive.
    std::wstring name = Platform::WideFromPath(sources.front().filename().stem());
    if (sources.size() > 1) name += L"_等" + std::to_wstring(sources.size()) + L"个文件";
    if (name.empty()) name = L"archive";
    const auto folder = archiveView ? session_->archivePath.parent_path()
                                    : Platform::PathFromWide(currentFolder_.toStdWString());
    CompressionDialog dialog(options, name, folder);
    auto content = sources;
    if (archiveView) {
        // Adding writes into the open archive, so the dialog's output path is not used.
        dialog.SetOutputUnused();
        // Existing comment aside, the archive is listed among the sources shown so the dialog
        // accounts for it.
        content.push_back(session_->archivePath);  // the archive is rewritten whole
    }
    dialog.SetSources(std::move(content));
    dialog.Create(GetHWND(), L"您将创建一个压缩文件", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 520, 430);
    dialog.CenterWindow();
    if (dialog.ShowModal() != 1) return;
    options = dialog.Options();
    // The chosen format is remembered as 1 for zip and 0 for any other.
    settings_.defaultFormat = options.format == PelkArchive::ArchiveFormat::Zip ? 1 : 0;

    if (archiveView) {
        AddToOpenArchive(sources, options);
        return;
    }
    // An empty output path creates nothing.
    if (!dialog.OutputPath().empty()) CreateArchive(dialog.OutputPath(), sources, options);
}

PelkArchive::CompressionOptions MainWindow::OptionsForOpenArchive() const {
    PelkArchive::CompressionOptions options;
    // Adding keeps the archive's own update format and the password it was opened with.
    options.format = session_->UpdateFormat();
    options.password = archivePassword_;
    return options;
}

void MainWindow::CreateArchive(const std::filesystem::path& output,
                               const std::vector<std::filesystem::path>& sources,
                               const PelkArchive::CompressionOptions& options) {
    // selectPath_ makes OnTaskFinished show and select the new archive when it exists after a
    // successful run.
    selectPath_ = QString::fromStdWString(Platform::WideFromPath(output));
    StartTask(QStringLiteral("正在创建压缩包"),
              [this, output, sources, options,
               callbacks = MakeCallbacks()](const PelkArchive::CancellationToken& token) {
                  return engine_.Create(output, sources, options, token, callbacks);
              },
              {});
}

void MainWindow::AddToOpenArchive(const std::vector<std::filesystem::path>& sources,
                                  const PelkArchive::CompressionOptions& options) {
    QString error;
    // The sources are staged with innerPrefix_; on failure error holds the reason shown.
    StagingResult staged = StageFilesForArchive(sources, innerPrefix_, error);
    if (!staged.ok) {
        MessageBoxW(GetHWND(), error.toStdWString(), L"添加文件失败", MB_ICONERROR);
        return;
    }
    const auto archive = session_->archivePath;
    restorePrefix_ = innerPrefix_;
    session_.reset();
    StartTask(
        QStringLiteral("正在添加文件"),
        [this, archive, staged, options,
         callbacks = MakeCallbacks()](const PelkArchive::CancellationToken& token) {
            const auto result = engine_.Add(archive, staged.paths, options, token, callbacks);
            std::error_code ignored;
            // The staging folder is removed inside the task after Add, whatever its result.
            if (!staged.stageRoot.empty()) std::filesystem::remove_all(staged.stageRoot, ignored);
            return result;
        },
        QString::fromStdWString(Platform::WideFromPath(archive)));
}

std::optional<std::filesystem::path> MainWindow::ChooseArchiveToCreate(PelkArchive::ArchiveFormat& format) {
    const QString sevenZip = QStringLiteral("7z 压缩包 (*.7z)");
    const QString zip = QStringLiteral("ZIP 压缩包 (*.zip)");
    // The filter shown first follows the format passed in.
    QString filter = format == PelkArchive::ArchiveFormat::Zip ? zip : sevenZip;
    QFileDialog dialog(Widget(), QString(), PickerFolder(), sevenZip + QStringLiteral(";;") + zip);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    PreparePicker(dialog);
    dialog.selectNameFilter(filter);
    dialog.setDefaultSuffix(format == PelkArchive::ArchiveFormat::Zip ? QStringLiteral("zip")
                                                                      : QStringLiteral("7z"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // The format follows the filter chosen in the dialog; any filter but the zip one gives 7z.
    format = dialog.selectedNameFilter() == zip ? PelkArchive::ArchiveFormat::Zip
                                                : PelkArchive::ArchiveFormat::SevenZip;
    return Platform::PathFromWide(dialog.selectedFiles().front().toStdWString());
}

void MainWindow::OnDropFiles(const std::vector<std::wstring>& dropped) {
    if (Busy() || ShowsVolumeSet()) return;  // the status line says why
    std::vector<std::filesystem::path> paths;
    for (const auto& path : dropped)
        paths.push_back(Platform::PathFromWide(path));
    const bool archiveView = location_ == LocationKind::Archive && session_;
    // A single archive dropped outside an archive view is opened rather than compressed.
    if (!archiveView && paths.size() == 1 && IsArchiveFile(QString::fromStdWString(dropped.front()))) {
        OpenArchive(QString::fromStdWString(dropped.front()), L"");
        return;
    }
    if (archiveView) {
        AddToOpenArchive(paths, OptionsForOpenArchive());
        return;
    }
    if (detailsView_) detailsView_->clearSelection();
    // Zip is preselected for dropped files; the picker may change it.
    PelkArchive::ArchiveFormat format = PelkArchive::ArchiveFormat::Zip;
    const auto output = ChooseArchiveToCreate(format);
    if (!output) return;
    PelkArchive::CompressionOptions options;
    options.format = format;
    CreateArchive(*output, paths, options);
}

void MainWindow::BeginArchiveDrag(int visibleRow) {
    if (Busy() || !engine_.IsLoaded() || location_ != LocationKind::Archive || !session_) return;
    if (!model_->Row(visibleRow)) return;
    auto* selection = detailsView_->selectionModel();
    // Dragging an unselected row makes it the only selection, so the drag carries that row alone.
    if (!selection->isRowSelected(visibleRow, {}))
        selection->setCurrentIndex(model_->index(visibleRow, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const auto rows = SelectedRows();
    const auto indices = SelectedArchiveIndices();
    if (rows.empty() || indices.empty()) return;
    std::wstring password = archivePassword_;
    // The password is asked before the drag starts; declining it cancels the drag.
    if (password.empty() && session_->HasEncryptedItems(indices) && !AskPassword(password)) return;
    auto* data = new FileDropDataObject(
        [this, rows, indices, password] { return ExtractForDrag(rows, indices, password); });
    auto* source = new SimpleDropSource();
    DWORD effect = 0;
    const HRESULT result = DoDragDrop(ActiveView(), data, source, DROPEFFECT_COPY, &effect);
    // DoDragDrop blocks until the drag ends, so the data object and source are released only
    // afterwards.
    data->Release();
    source->Release();
    if (FAILED(result)) MessageBoxW(GetHWND(), L"启动 Windows 拖放失败。", L"Pelk压缩", MB_ICONERROR);
}

std::vector<std::wstring> MainWindow::ExtractForDrag(const std::vector<int>& rows,
                                                     const std::vector<std::uint32_t>& indices,
                                                     const std::wstring& password) {
    const auto folder = MakeDragDirectory();
    if (folder.empty()) {
        MessageBoxW(GetHWND(), L"无法创建拖拽临时目录。", L"Pelk压缩", MB_ICONERROR);
        return {};
    }
    PelkArchive::ExtractOptions options;
    options.destination = folder;
    options.password = password;
    // Files are overwritten without asking, as no question can be answered during a drag.
    options.overwriteMode = PelkArchive::OverwriteMode::Overwrite;
    options.restoreTimes = true;
    PelkArchive::TaskCallbacks callbacks;
    callbacks.onProgress = [this](const PelkArchive::TaskProgress& progress) {
        if (progress.currentItem.empty()) return;
        SetTaskText(QStringLiteral("正在准备拖拽文件：") + QString::fromStdWString(progress.currentItem));
        // The extraction runs on this thread without returning to the event loop, so repaint
        // forces the text onto the screen.
        Widget()->repaint();
    };
    SetTaskUi(true, QStringLiteral("正在准备拖拽文件"));
    Widget()->repaint();
    const auto result =
        engine_.Extract(session_.get(), indices, options, PelkArchive::CancellationToken(), callbacks);
    SetTaskUi(false, {});
    std::error_code ignored;
    if (!result.Ok()) {
        std::filesystem::remove_all(folder, ignored);
        MessageBoxW(GetHWND(), result.message, L"拖拽导出失败", MB_ICONERROR);
        return {};
    }
    // A password that worked is kept for later operations.
    if (!password.empty()) archivePassword_ = password;
    std::vector<std::wstring> paths;
    QSet<QString> seen;
    for (int row : rows) {
        const ListItem* item = model_->Row(row);
        if (!item) continue;
        const QString inner = NormalisedFolderPath(item->innerPath);  // a file row has no trailing "/"
        if (inner.isEmpty()) continue;
        const auto path = (folder / Platform::PathFromWide(inner.toStdWString())).lexically_normal();
        // Keys are lowercased, so rows naming the same path in different case yield it once; paths
        // not extracted are skipped.
        const QString key = QString::fromStdWString(Platform::WideFromPath(path)).toLower();
        if (!std::filesystem::exists(path, ignored) || seen.contains(key)) continue;
        seen.insert(key);
        paths.push_back(Platform::WideFromPath(path));
    }
    // When nothing was extracted the folder is removed and an empty list returned after the error
    // box.
    if (paths.empty()) {
        std::filesystem::remove_all(folder, ignored);
        MessageBoxW(GetHWND(), L"选中的文件没有成功解压到临时目录。", L"拖拽导出失败", MB_ICONERROR);
    }
    return paths;
}
