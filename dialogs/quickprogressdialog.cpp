#include "dialogs/quickprogressdialog.h"

#include <QProgressBar>
#include <cstdio>

#include "app/displayformat.h"
#include "dialogs/taskmessages.h"
#include "platform/dui/messagebox.h"

QuickProgressDialog::QuickProgressDialog(UINT progressMessage, UINT finishedMessage,
                                         std::wstring failureCaption, std::wstring speedLabel)
    : progressMessage_(progressMessage),
      finishedMessage_(finishedMessage),
      failureCaption_(std::move(failureCaption)),
      speedLabel_(std::move(speedLabel)) {}

QuickProgressDialog::~QuickProgressDialog() {
    runner_.Cancel();
    runner_.Join();
}

void QuickProgressDialog::InitWindow() {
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

void QuickProgressDialog::StartTask(
    std::function<PelkArchive::ArchiveError(const PelkArchive::CancellationToken&,
                                            const PelkArchive::TaskCallbacks&)>
        task,
    const wchar_t* refusedMessage) {
    PelkArchive::TaskCallbacks callbacks;
    callbacks.onProgress = PostProgressTo(GetHWND(), progressMessage_);
    const bool started =
        runner_.Start([callbacks, task = std::move(task)](
                          const PelkArchive::CancellationToken& token) { return task(token, callbacks); },
                      PostResultTo(GetHWND(), finishedMessage_));
    if (!started) Complete({PelkArchive::ArchiveErrorCode::Internal, 0, refusedMessage});
}

void QuickProgressDialog::Complete(const PelkArchive::ArchiveError& result) {
    if (finished_) return;
    finished_ = true;
    runner_.Join();
    OnCompleted();
    if (result.code == PelkArchive::ArchiveErrorCode::None) {
        Close(1);
        return;
    }
    if (result.code != PelkArchive::ArchiveErrorCode::Cancelled)
        MessageBoxW(GetHWND(), result.message, failureCaption_, MB_ICONERROR);
    Close(2);
}

void QuickProgressDialog::ShowProgress(const PelkArchive::TaskProgress& progress) {
    const std::uint64_t completed = progress.completedBytes;
    const std::uint64_t total = progress.totalBytes;
    if (auto* bar = m_pm.FindControl<QProgressBar>(L"progress")) bar->setValue(WholePercent(progress));
    if (total != 0) {
        wchar_t percent[32];
        std::swprintf(percent, 32, L"%.1f%%", completed * 100.0 / static_cast<double>(total));
        SetControlText(L"percent", percent);
    }
    if (!progress.currentItem.empty()) {
        SetControlText(
            L"current_file",
            L"当前文件: " + ShortenFront(QString::fromStdWString(progress.currentItem), 58).toStdWString());
    }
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
    handled = message == progressMessage_ || message == finishedMessage_;
    if (message == progressMessage_) ShowProgress(PayloadOf<ProgressPayload>(lParam)->progress);
    if (message == finishedMessage_) Complete(PayloadOf<ResultPayload>(lParam)->result);
    return 0;
}

void QuickProgressDialog::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && (msg.sName == L"cancel" || msg.sName == L"close")) {
        runner_.Cancel();
        finished_ = true;
        Close(2);  // the worker is waited for when the dialog object goes
        return;
    }
    WindowImplBase::Notify(msg);
}
