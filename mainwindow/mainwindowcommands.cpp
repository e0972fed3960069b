// The main window's commands: add, extract, test and delete from the toolbar, and files dropped on
// the window (rows dragged out of an archive: mainwindowdrag.cpp). Each returns at once while a
// task is active; the long work runs as the window's task (mainwindowtask.cpp).
#include <QFileInfo>
#include <QTreeView>

#include "app/pathtext.h"
#include "dialogs/archiveerrorbox.h"
#include "dialogs/compressiondialog.h"
#include "dialogs/extractdialog.h"
#include "dialogs/passwordretry.h"
#include "engine/volumenames.h"
#include "mainwindow/archivelevel.h"
#include "mainwindow/archivetree.h"
#include "mainwindow/filelistmodel.h"
#include "mainwindow/filepickers.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/staging.h"
#include "mainwindow/trash.h"
#include "platform/dui/messagebox.h"
#include "platform/naming/archivenames.h"

// In a folder view the selected rows become the sources and the picker is offered only when
// nothing is selected; in an archive view `sources` stays empty, so the picker always asks. The
// Computer view and volume sets are turned away before anything is shown.
void MainWindow::OnAdd() {
    if (Busy() || !engine_.IsLoaded() || location_ == LocationKind::Computer || ShowsVolumeSet()) return;
    const bool archiveView = ShowsArchive();
    std::vector<std::filesystem::path> sources;
    if (!archiveView) {
        for (const QString& path : SelectedPaths())
            sources.push_back(PathFromQString(path));
    }
    if (sources.empty()) sources = ChooseFilesToAdd(Widget(), PickerFolder(), *m_pm.GetDPIObj());
    if (sources.empty()) return;

    PelkArchive::CompressionOptions options =
        archiveView ? OptionsForOpenArchive() : PelkArchive::CompressionOptions();
    // The suggested name is the first source's stem, plus a count when there are more: a.txt, b
    // and c give "a_等3个文件". A drive root has an empty filename, so its name falls back to
    // "archive".
    std::wstring name = Platform::WideFromPath(sources.front().filename().stem());
    if (sources.size() > 1) name += L"_等" + std::to_wstring(sources.size()) + L"个文件";
    if (name.empty()) name = L"archive";
    // The dialog's folder is the one holding the open archive in an archive view, or else the
    // folder shown.
    const auto folder = archiveView ? session_->archivePath.parent_path() : PathFromQString(currentFolder_);
    CompressionDialog dialog(options, name, folder);
    auto content = sources;
    if (archiveView) {
        // The add mode is told whether the archive is encrypted. The content passed to the dialog
        // also holds the archive itself, because the add rewrites all of it.
        dialog.SetAddMode(session_->UpdateEncryption() != PelkArchive::EncryptionMethod::None);
        content.push_back(session_->archivePath);  // the archive is rewritten whole
    }
    dialog.SetSources(std::move(content));
    dialog.Create(GetHWND(), L"您将创建一个压缩文件", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 520, 430);
    dialog.CenterWindow();
    // Any result other than 1 means the dialog was dismissed, and nothing is added or created.
    if (dialog.ShowModal() != 1) return;
    options = dialog.Options();
    // Zip is remembered as 1 and every other format as 0.
    settings_.defaultFormat = options.format == PelkArchive::ArchiveFormat::Zip ? 1 : 0;

    if (archiveView) {
        // The dialog's choices pass through OptionsForOpenArchive again, so only its level and
        // solid mode survive. The format, password, encryption and volumes come from the archive
        // itself.
        AddToOpenArchive(sources, OptionsForOpenArchive(options));
        return;
    }
    // An empty output path from the dialog creates nothing.
    if (!dialog.OutputPath().empty()) CreateArchive(dialog.OutputPath(), sources, options);
}

PelkArchive::CompressionOptions MainWindow::OptionsForOpenArchive(
    PelkArchive::CompressionOptions chosen) const {
    // `chosen` is taken by value, and only the fields that must match the archive are overwritten;
    // its level and solid mode are kept.
    chosen.format = session_->UpdateFormat();
    chosen.password = archivePassword_;  // empty for encrypted data: the add asks when it needs it
    chosen.encryption = session_->UpdateEncryption();
    chosen.encryptHeaders = session_->namesEncrypted;
    // Zero here means the rewritten archive is never split into volumes.
    chosen.volumeSize = 0;
    return chosen;
}

void MainWindow::CreateArchive(const std::filesystem::path& output,
                               const std::vector<std::filesystem::path>& sources,
                               const PelkArchive::CompressionOptions& options) {
    // The lambda runs on the task's worker, so it captures the output, sources and options by
    // value. Once the task ends, the file that FirstWrittenFile names for this output and volume
    // size is selected.
    StartTask(
        QStringLiteral("正在创建压缩包"),
        [this, output, sources, options](const PelkArchive::CancellationToken& token,
                                         const PelkArchive::TaskCallbacks& callbacks) {
            return engine_.Create(output, sources, options, token, callbacks);
        },
        SelectAfterTask(QStringFromPath(PelkArchive::FirstWrittenFile(output, options.volumeSize))));
}

void MainWindow::AddToOpenArchive(const std::vector<std::filesystem::path>& sources,
                                  const PelkArchive::CompressionOptions& options) {
    QString error;
    // When staging fails, an error is shown and the session is still open and untouched, since
    // nothing has been reset yet.
    StagingResult staged = StageFilesForArchive(sources, innerPrefix_, error);
    if (!staged.ok) {
        MessageBoxW(GetHWND(), error.toStdWString(), L"添加文件失败", MB_ICONERROR);
        return;
    }
    // The path is copied before the reset below, because it belongs to the session. The tree goes
    // first, since it is built from that session's items.
    const auto archive = session_->archivePath;
    AfterTask after = ReopenAfterTask(QStringFromPath(archive), innerPrefix_);
    archiveTree_.reset();
    session_.reset();  // the archive file is replaced
    // The stage root is also kept in `after`, so the window can remove it at the end when the task
    // ran again with another password.
    after.stageRoot = staged.stageRoot;
    StartPasswordTask(
        QStringLiteral("正在添加文件"),
        [this, archive, staged, options](const std::wstring& password,
                                         const PelkArchive::CancellationToken& token,
                                         const PelkArchive::TaskCallbacks& callbacks) {
            // Each run, including a run again, takes a fresh copy of the options carrying that
            // run's password.
            PelkArchive::CompressionOptions withPassword = options;
            withPassword.password = password;
            const auto result = engine_.Add(archive, staged.paths, withPassword, token, callbacks);
            // The stage is kept for a run with another password; the window removes it then.
            std::error_code ignored;
            // After a WrongPassword result the stage is left in place, because the run again adds
            // the same staged paths.
            if (!staged.stageRoot.empty() && result.code != PelkArchive::ArchiveErrorCode::WrongPassword)
                std::filesystem::remove_all(staged.stageRoot, ignored);
            return result;
        },
        options.password, after);
}

// In an archive view the selected indices of the open session are extracted. Otherwise the single
// selected archive is opened into extractionSession_, and a password is asked for as often as
// opening needs one.
void MainWindow::OnExtract() {
    if (Busy() || !engine_.IsLoaded()) return;
    const PelkArchive::ArchiveSession* session = nullptr;
    std::vector<std::uint32_t> indices;
    std::wstring password;
    const bool archiveView = ShowsArchive();
    if (archiveView) {
        session = session_.get();
        indices = SelectedArchiveIndices();
        password = archivePassword_;
    } else {
        const auto archive = SingleSelectedArchive();
        if (!archive) return;
        const auto error = AttemptWithPassword(GetHWND(), password, [&](const std::wstring& attempt) {
            return engine_.Open(PathFromQString(*archive), extractionSession_, attempt);
        });
        // A dismissed prompt ends quietly; any other error is shown with the archive's path.
        if (error.code == PelkArchive::ArchiveErrorCode::Cancelled) return;
        if (!error.Ok()) {
            ShowArchiveError(GetHWND(), L"无法打开压缩包", error, PathFromQString(*archive));
            return;
        }
        session = extractionSession_.get();
    }
    const auto archivePath = session->archivePath;
    // The suggested destination is a folder named after the archive, beside it.
    ExtractDialog dialog(Platform::ParentOrCurrentFolder(archivePath) /
                         Platform::ArchiveFolderName(archivePath));
    dialog.Create(GetHWND(), L"解压文件", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 520, 190);
    dialog.CenterWindow();
    // Dismissing this dialog, or the password prompt below, drops the session opened for a folder
    // view.
    if (dialog.ShowModal() != 1) {
        extractionSession_.reset();
        return;
    }
    if (!PasswordAtHand(GetHWND(), *session, indices, password)) {
        extractionSession_.reset();
        return;
    }
    // Only the shown archive keeps the password; one typed for an archive opened from a folder
    // view is not remembered.
    if (archiveView) archivePassword_ = password;
    PelkArchive::ExtractOptions options;
    options.destination = dialog.Destination();
    options.password = password;
    options.overwriteMode = PelkArchive::OverwriteMode::Ask;
    options.restoreTimes = true;
    options.intoArchiveFolder = true;  // a destination chosen in the extraction dialog
    // The report is shared by the task, which fills it, and by `after`, which shows it when the
    // task ends.
    const auto report = std::make_shared<PelkArchive::ExtractReport>();
    AfterTask after;
    after.extractReport = report;
    after.extractDestination = options.destination;
    // The task reads a raw session pointer, owned either by session_ or by extractionSession_.
    // Busy() keeps every other command away until the task's end has been handled.
    StartPasswordTask(
        QStringLiteral("正在解压"),
        [this, session, indices, options, report](const std::wstring& password,
                                                  const PelkArchive::CancellationToken& token,
                                                  const PelkArchive::TaskCallbacks& callbacks) {
            PelkArchive::ExtractOptions withPassword = options;
            withPassword.password = password;
            return engine_.Extract(session, indices, withPassword, token, callbacks, *report);
        },
        password, std::move(after));
}

// Only the archive indices selected when the command starts are tested.
void MainWindow::OnTest() {
    if (Busy() || !ShowsArchive()) return;
    // A test decodes with the session's own password, which a run again brings up to date.
    StartPasswordTask(
        QStringLiteral("正在测试压缩包"),
        [this, session = session_.get(), indices = SelectedArchiveIndices()](
            const std::wstring&, const PelkArchive::CancellationToken& token,
            const PelkArchive::TaskCallbacks& callbacks) {
            return engine_.Test(session, indices, token, callbacks);
        },
        session_->password);
}

void MainWindow::OnDelete() {
    if (Busy()) return;
    // In a folder view the selected files are moved to the trash; in an archive view the selected
    // items are removed by rewriting the archive.
    if (location_ == LocationKind::Folder) {
        const auto paths = SelectedPaths();
        if (paths.empty()) return;
        const std::wstring question =
            L"确定删除选中的 " + std::to_wstring(paths.size()) + L" 个项目吗？\r\n文件将移动到回收站。";
        if (MessageBoxW(GetHWND(), question, L"Pelk压缩", MB_ICONQUESTION | MB_YESNO) != IDYES) return;
        bool failed = false;
        // The move comes first in the expression, so every path is still tried after an earlier
        // one fails, and one failure message covers them all.
        for (const QString& path : paths)
            failed = !MoveToDesktopTrash(path) || failed;
        if (failed)
            MessageBoxW(GetHWND(), L"删除失败，请检查文件是否被占用或权限是否不足。", L"Pelk压缩",
                        MB_ICONERROR);
        // The folder is listed again even after a failure, so rows that did move disappear.
        NavigateToFolder(currentFolder_);
        return;
    }
    if (!ShownArchiveUpdatable()) return;
    const auto indices = SelectedArchiveIndices();
    if (indices.empty()) return;
    if (MessageBoxW(GetHWND(), L"确定从压缩包中删除选中的项目吗？", L"Pelk压缩",
                    MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    // The same order as an add: copy the path, then drop the tree and the session before the
    // archive file is replaced, and reopen at this level when the task ends.
    const auto archive = session_->archivePath;
    const AfterTask after = ReopenAfterTask(QStringFromPath(archive), innerPrefix_);
    archiveTree_.reset();
    session_.reset();  // the archive file is replaced
    StartPasswordTask(
        QStringLiteral("正在更新压缩包"),
        [this, archive, indices](const std::wstring& password, const PelkArchive::CancellationToken& token,
                                 const PelkArchive::TaskCallbacks& callbacks) {
            return engine_.Delete(archive, indices, password, token, callbacks);
        },
        archivePassword_, after);
}

void MainWindow::OnDropFiles(const std::vector<std::wstring>& dropped) {
    // Volume sets cannot be added to, so a drop onto one is ignored.
    if (Busy() || ShowsVolumeSet()) return;  // the status line says why
    std::vector<std::filesystem::path> paths;
    for (const auto& path : dropped)
        paths.push_back(Platform::PathFromWide(path));
    const bool archiveView = ShowsArchive();
    // A single archive dropped outside an archive view is opened rather than packed, starting with
    // no password.
    if (!archiveView && paths.size() == 1 && IsArchiveFile(QString::fromStdWString(dropped.front()))) {
        OpenArchive(QString::fromStdWString(dropped.front()), L"");
        return;
    }
    if (archiveView) {
        // Files dropped into an archive view are added at once with the archive's own options,
        // without showing the compression dialog.
        AddToOpenArchive(paths, OptionsForOpenArchive());
        return;
    }
    if (detailsView_) detailsView_->clearSelection();
    // The picker starts from Zip, and the new archive uses whatever `format` holds once the picker
    // returns.
    PelkArchive::ArchiveFormat format = PelkArchive::ArchiveFormat::Zip;
    const auto output = ChooseArchiveToCreate(Widget(), PickerFolder(), *m_pm.GetDPIObj(), paths, format);
    if (!output) return;
    PelkArchive::CompressionOptions options;
    options.format = format;
    CreateArchive(*output, paths, options);
}
