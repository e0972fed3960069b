/*
 * Base of the quick progress windows: it owns the engine and a WindowTask that posts progress and
 * the finish to this window. InitWindow binds the task to the window handle, then runs the derived
 * Start. Worker messages come back through HandleCustomMessage into ShowTaskProgress or
 * OnTaskFinished. Every ending passes BeginEnding, so Complete, Fail and a late finish message
 * close the window at most once.
 */
#include "dialogs/quickprogressdialog.h"

#include <QProgressBar>
#include <cstdio>

#include "app/displayformat.h"
#include "dialogs/archiveerrorbox.h"
#include "dialogs/taskmessages.h"
#include "platform/dui/messagebox.h"

QuickProgressDialog::QuickProgressDialog(TaskMessageNumbers messages, std::wstring failureCaption,
                                         std::wstring speedLabel, std::filesystem::path subject)
    : task_(*this, messages),
      failureCaption_(std::move(failureCaption)),
      speedLabel_(std::move(speedLabel)),
      subject_(std::move(subject)) {}

void QuickProgressDialog::InitWindow() {
    // Bound before Start so that a task started there can already post to this window.
    task_.SetWindow(GetHWND());
    Start();
}

void QuickProgressDialog::SetStartTexts(const std::wstring& title, const std::wstring& destination) {
    SetControlText(L"title", title);
    SetControlText(L"current_file", L"当前文件: 准备中...");
    SetControlText(L"percent", L"0.0%");
    SetControlText(L"speed", speedLabel_ + L"--");
    SetControlText(L"remaining", L"剩余时间: --");
    SetControlText(L"destination", destination);
}

bool QuickProgressDialog::LoadEngine(PelkArchive::ArchiveError& error) {
    error = engine_.Load(PelkArchive::DefaultEngineLibraryPath());
    return error.Ok();
}

void QuickProgressDialog::StartTask(WindowTask::Work work, const wchar_t* refusedMessage) {
    if (!task_.Start(std::move(work))) Fail(refusedMessage);
}

bool QuickProgressDialog::BeginEnding() {
    // A cancel click also sets finished_, so a finish message after a cancel runs neither
    // OnCompleted nor a box nor a second close.
    if (finished_) return false;
    finished_ = true;
    OnCompleted();
    return true;
}

void QuickProgressDialog::Complete(const PelkArchive::ArchiveError& result) {
    if (!BeginEnding()) return;
    ShowEnding(result);
    // The ending is shown while the window is still open, and the box is owned by its handle.
    Close(result.Ok() ? 1 : 2);
}

void QuickProgressDialog::ShowEnding(const PelkArchive::ArchiveError& result) {
    if (!result.Ok() && result.code != PelkArchive::ArchiveErrorCode::Cancelled)
        ShowArchiveError(GetHWND(), failureCaption_, result, subject_);
}

void QuickProgressDialog::Fail(const std::wstring& text) {
    if (!BeginEnding()) return;
    MessageBoxW(GetHWND(), text, failureCaption_, MB_ICONERROR);
    Close(2);
}

void QuickProgressDialog::ShowTaskProgress(const PelkArchive::TaskProgress& progress) {
    const std::uint64_t completed = progress.completedBytes;
    const std::uint64_t total = progress.totalBytes;
    if (auto* bar = m_pm.FindControl<QProgressBar>(L"progress")) bar->setValue(WholePercent(progress));
    // With a total of zero the percent label keeps its last text, and no division by zero happens.
    if (total != 0) {
        wchar_t percent[32];
        // For example, 512 of 2048 bytes gives 51200 / 2048 = 25.0%.
        std::swprintf(percent, 32, L"%.1f%%", completed * 100.0 / static_cast<double>(total));
        SetControlText(L"percent", percent);
    }
    if (!progress.currentItem.empty()) {
        SetControlText(L"current_file", L"当前文件: " + progress.currentItem);  // elided by its label
    }
    // Speed is completed * 1000 / elapsed ms. For example, 3,000,000 bytes in 1500 ms gives
    // 2,000,000 bytes/s. No bytes yet, or no elapsed time, shows dashes.
    const QString speed =
        completed == 0 || progress.elapsedMs <= 0
            ? QStringLiteral("--")
            : FormatByteSize(static_cast<std::uint64_t>(completed * 1000.0 / progress.elapsedMs)) +
                  QStringLiteral("/s");
    SetControlText(L"speed", speedLabel_ + speed.toStdWString());
    SetControlText(L"remaining",
                   L"剩余时间: " + FormatRemainingTime(completed, total, progress.elapsedMs).toStdWString());
}

LRESULT QuickProgressDialog::HandleCustomMessage(UINT message, WPARAM, LPARAM lParam, BOOL& handled) {
    // Always returns 0; handled tells the framework whether the task took the message.
    handled = task_.HandleMessage(message, lParam);
    return 0;
}

void QuickProgressDialog::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && (msg.sName == L"cancel" || msg.sName == L"close")) {
        // Cancel only asks the worker to stop. With finished_ set here, its later finish message
        // changes nothing, and the window closes with 2 without an error box.
        task_.Cancel();
        finished_ = true;
        Close(2);  // the worker is waited for when the dialog object goes
        return;
    }
    WindowImplBase::Notify(msg);
}
