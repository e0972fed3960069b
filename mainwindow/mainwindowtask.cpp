// The main window's task: the panel that shows it, its reports, its ending and what follows it.
// The messages and their protocol: dialogs/taskmessages.h; the runner: dialogs/windowtask.h.
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QTreeView>

#include "app/pathtext.h"
#include "dialogs/taskmessages.h"
#include "mainwindow/archivelevel.h"
#include "mainwindow/mainwindow.h"
#include "platform/dui/messagebox.h"

void MainWindow::SetTaskUi(bool shown, const QString& text) {
    taskPanelVisible_ = shown;
    SetControlVisible(L"task_panel", shown);
    SetTaskText(text);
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
    if (!started) SetTaskUi(false, {});
}

void MainWindow::ShowTaskProgress(const PelkArchive::TaskProgress& progress) {
    if (auto* bar = m_pm.FindControl<QProgressBar>(L"task_progress")) bar->setValue(WholePercent(progress));
    if (!progress.currentItem.empty()) SetTaskText(QString::fromStdWString(progress.currentItem));
}

void MainWindow::ShowTaskNotice(const std::wstring& text) {
    SetTaskText(QString::fromStdWString(text));
}

PelkArchive::OverwriteDecision MainWindow::AskOverwrite(const std::filesystem::path& path) {
    const std::wstring text = L"文件已存在：\n" + Platform::WideFromPath(path) + L"\n\n是否覆盖？";
    switch (MessageBoxW(GetHWND(), text, L"解压冲突", MB_ICONQUESTION | MB_YESNOCANCEL)) {
        case IDYES:
            return PelkArchive::OverwriteDecision::Overwrite;
        case IDNO:
            return PelkArchive::OverwriteDecision::Skip;
        default:
            return PelkArchive::OverwriteDecision::Cancel;
    }
}

void MainWindow::OnTaskFinished(const PelkArchive::ArchiveError& result) {
    extractionSession_.reset();
    SetTaskUi(false, {});
    if (result.code == PelkArchive::ArchiveErrorCode::WrongPassword) archivePassword_.clear();
    if (!result.Ok() && result.code != PelkArchive::ArchiveErrorCode::Cancelled)
        MessageBoxW(GetHWND(), result.message, L"操作失败", MB_ICONERROR);
}

void MainWindow::FollowTask(const PelkArchive::ArchiveError& result, const AfterTask& after) {
    if (!after.selectFile.isEmpty()) {
        if (result.Ok() && QFileInfo::exists(after.selectFile)) {
            NavigateToFolder(QFileInfo(after.selectFile).absolutePath());
            SelectItemByPath(after.selectFile);
        }
        return;
    }
    if (after.reopenArchive.isEmpty()) return;
    if (!QFileInfo::exists(after.reopenArchive)) {
        NavigateToFolder(currentFolder_);
        return;
    }
    OpenArchive(after.reopenArchive, archivePassword_);
    if (!after.reopenLevel.isEmpty() && session_ && ArchiveHasFolder(session_->items, after.reopenLevel)) {
        innerPrefix_ = after.reopenLevel;
        ListArchiveLevel();
    }
}
