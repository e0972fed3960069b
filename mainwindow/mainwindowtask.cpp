// The main window's task: the panel that shows it, its reports, its ending and what follows it.
// The messages and their protocol: dialogs/taskmessages.h; the runner: dialogs/windowtask.h.
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QTreeView>

#include "app/pathtext.h"
#include "dialogs/archiveerrorbox.h"
#include "dialogs/extractreportdialog.h"
#include "dialogs/passworddialog.h"
#include "dialogs/passwordretry.h"
#include "dialogs/taskmessages.h"
#include "mainwindow/archivelevel.h"
#include "mainwindow/mainwindow.h"
#include "platform/dui/messagebox.h"

// Drives the task panel and what happens once a task ends. StartTask shows the panel and starts
// the work on task_; its finish callback hands the result and an AfterTask record to FollowTask.
// FollowTask asks again for a password when a run made without one found it wrong, removes any
// staging folder, reports the outcome, and then either selects a created file or reopens the
// archive the task changed and returns to the level that was shown. SetTaskUi disables both list
// views while the panel shows, and ShowTaskProgress, ShowTaskNotice and AskOverwrite answer the
// running task's reports.
void MainWindow::SetTaskUi(bool shown, const QString& text) {
    taskPanelVisible_ = shown;
    SetControlVisible(L"task_panel", shown);
    SetTaskText(text);
    // The list views stay disabled while the panel is shown and are enabled again when it hides.
    if (detailsView_) detailsView_->setEnabled(!shown);
    if (iconView_) iconView_->setEnabled(!shown);
    UpdateToolbar();
}

void MainWindow::SetTaskText(const QString& text) {
    SetControlText(L"task_text", text.toStdWString());  // elided by the label to the room it has
}

void MainWindow::StartTask(const QString& title, WindowTask::Work work, AfterTask after) {
    SetTaskUi(true, title);
    const bool started = task_.Start(
        std::move(work), [this, after = std::move(after)](const PelkArchive::ArchiveError& result) {
            FollowTask(result, after);
        });
    // When task_ refuses to start, the panel is hidden again at once.
    if (!started) SetTaskUi(false, {});
}

void MainWindow::ShowTaskProgress(const PelkArchive::TaskProgress& progress) {
    if (auto* bar = m_pm.FindControl<QProgressBar>(L"task_progress")) bar->setValue(WholePercent(progress));
    // An empty current item keeps the text already shown.
    if (!progress.currentItem.empty()) SetTaskText(QString::fromStdWString(progress.currentItem));
}

void MainWindow::ShowTaskNotice(const std::wstring& text) {
    SetTaskText(QString::fromStdWString(text));
}

PelkArchive::OverwriteDecision MainWindow::AskOverwrite(const std::filesystem::path& path) {
    using PelkArchive::OverwriteDecision;
    MessageBoxRecord box;
    box.owner = GetHWND();
    box.text = L"文件已存在：\n" + Platform::WideFromPath(path) + L"\n\n是否覆盖？";
    box.caption = L"解压冲突";
    box.type = MB_ICONQUESTION | MB_YESNOCANCEL;
    box.checkLabel = L"对其余冲突执行相同操作";
    // The checkbox turns an answer into its All form, e.g. Yes with the box checked gives
    // OverwriteAll and No with it checked gives SkipAll.
    switch (ShowMessageBox(box)) {
        case IDYES:
            return box.checked ? OverwriteDecision::OverwriteAll : OverwriteDecision::Overwrite;
        case IDNO:
            return box.checked ? OverwriteDecision::SkipAll : OverwriteDecision::Skip;
        // Cancel, closing the box or any other result cancels.
        default:
            return OverwriteDecision::Cancel;
    }
}

void MainWindow::StartPasswordTask(const QString& title, PasswordWork work, const std::wstring& password,
                                   AfterTask after) {
    // As opening does: a run made without a password asks for one and runs again; a password that
    // was given and is wrong is the run's own answer.
    after.title = title;
    // A run that passes the entered password gets an empty retry, so a second wrong non-empty
    // password is final.
    after.retry = password.empty() ? work : PasswordWork();
    StartTask(
        title,
        [work = std::move(work), password](const PelkArchive::CancellationToken& token,
                                           const PelkArchive::TaskCallbacks& callbacks) {
            // The password is captured by value, so the run uses the one given here even if
            // archivePassword_ changes meanwhile.
            return work(password, token, callbacks);
        },
        std::move(after));
}

void MainWindow::OnTaskFinished(const PelkArchive::ArchiveError&) {
    // Only hides the panel; the result is not used here.
    SetTaskUi(false, {});
}

void MainWindow::FollowTask(PelkArchive::ArchiveError result, const AfterTask& after) {
    if (result.code == PelkArchive::ArchiveErrorCode::WrongPassword) {
        // A wrong password is forgotten so later operations do not reuse it.
        archivePassword_.clear();
        if (after.retry) {
            std::wstring entered;
            if (PasswordDialog::Ask(GetHWND(), entered)) {
                // The entered password is kept for the window only while an archive is shown or
                // one is to be reopened.
                if (ShowsArchive() || !after.reopenArchive.isEmpty()) archivePassword_ = entered;
                if (session_) session_->password = entered;  // a test reads the session's own
                // after is passed on whole, so the new run ends here again with the same title and
                // follow-up.
                StartPasswordTask(after.title, after.retry, entered, after);
                return;
            }
            // Dismissing the prompt turns the result into kPasswordPromptDismissed, which is
            // reported below like any other failure.
            result = kPasswordPromptDismissed;
        }
    }
    // The archive the task read, when it still is open; an add or a new archive names its output
    // in the detail.
    const auto* read = extractionSession_ ? extractionSession_.get() : session_.get();
    const std::filesystem::path subject = read ? read->archivePath : std::filesystem::path();
    // The separate session opened for extracting is released here whatever the outcome.
    extractionSession_.reset();
    std::error_code ignored;
    // Staged copies are removed; a failure to remove them is ignored.
    if (!after.stageRoot.empty()) std::filesystem::remove_all(after.stageRoot, ignored);
    // With an extract report, ShowExtractOutcome speaks for success and failure alike; otherwise
    // only failures other than a cancel get a box.
    if (after.extractReport)
        ShowExtractOutcome(GetHWND(), L"操作失败", result, *after.extractReport, after.extractDestination,
                           subject);
    else if (!result.Ok() && result.code != PelkArchive::ArchiveErrorCode::Cancelled)
        ShowArchiveError(GetHWND(), L"操作失败", result, subject);
    // A task that names a file to select never reopens an archive, even when it failed.
    if (!after.selectFile.isEmpty()) {
        if (result.Ok() && QFileInfo::exists(after.selectFile)) {
            NavigateToFolder(QFileInfo(after.selectFile).absolutePath());
            SelectItemByPath(after.selectFile);
        }
        return;
    }
    if (after.reopenArchive.isEmpty()) return;
    // If the archive no longer exists, the folder that held it is shown instead.
    if (!QFileInfo::exists(after.reopenArchive)) {
        NavigateToFolder(currentFolder_);
        return;
    }
    // Reopens with the remembered password, which may be the one just entered above.
    const PelkArchive::ArchiveError reopened = TryOpenArchive(after.reopenArchive, archivePassword_);
    if (!reopened.Ok()) {
        ShowReopenFailure(after.reopenArchive, reopened);
        return;
    }
    // The earlier level comes back only if the rewritten archive still has it; otherwise the top
    // level listed on opening stays.
    if (!after.reopenLevel.isEmpty() && ArchiveHasFolder(session_->items, after.reopenLevel)) {
        innerPrefix_ = after.reopenLevel;
        ListArchiveLevel();
    }
}

void MainWindow::ShowReopenFailure(const QString& archive, const PelkArchive::ArchiveError& error) {
    NavigateToFolder(QFileInfo(archive).absolutePath());
    SelectItemByPath(archive);
    // Set after NavigateToFolder, which clears statusNote_, so the reason survives on the status
    // line next to the selected archive.
    statusNote_ = error.code == PelkArchive::ArchiveErrorCode::Cancelled
                      ? QStringLiteral("未重新打开压缩包：没有输入密码")
                      : QStringLiteral("无法重新打开压缩包：") + QString::fromStdWString(error.message);
    UpdateStatusLine();
}
