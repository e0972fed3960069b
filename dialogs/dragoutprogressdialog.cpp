#include "dialogs/dragoutprogressdialog.h"

#include "dialogs/extractreportdialog.h"
#include "dialogs/taskmessages.h"
#include "platform/text/utf.h"

namespace {

// Long enough that an item extracted at once shows no window, short enough to show at once that a
// big one is on its way.
constexpr int kShowAfterMs = 400;

}  // namespace

DragOutProgressDialog::DragOutProgressDialog(WindowTask::Work work, std::wstring itemName,
                                             std::filesystem::path archivePath, std::filesystem::path folder,
                                             const PelkArchive::ExtractReport& report)
    : QuickProgressDialog({TaskMessage::kDragOutProgress, TaskMessage::kDragOutFinished}, L"拖拽导出失败",
                          L"解压速度: ", archivePath),
      work_(std::move(work)),
      itemName_(std::move(itemName)),
      folder_(std::move(folder)),
      archivePath_(std::move(archivePath)),
      report_(report) {
    result_ = {PelkArchive::ArchiveErrorCode::Cancelled, 0, L"Extraction cancelled"};
}

PelkArchive::ArchiveError DragOutProgressDialog::Run(HWND owner) {
    Create(owner, L"正在准备拖拽文件 - Pelk压缩", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 530, 230);
    CenterWindow();
    const UINT answer = ShowModal(kShowAfterMs);
    task_.Stop();
    // Closed by the user while the engine still reported success: the work is not done.
    if (answer != 1 && result_.Ok())
        result_ = {PelkArchive::ArchiveErrorCode::Cancelled, 0, L"Extraction cancelled"};
    return result_;
}

void DragOutProgressDialog::Start() {
    SetStartTexts(L"正在准备拖拽文件: " + itemName_ + L" - Pelk压缩",
                  L"解压到: " + Platform::WideFromPath(folder_));
    StartTask(
        [this](const PelkArchive::CancellationToken& token, const PelkArchive::TaskCallbacks& callbacks) {
            result_ = work_(token, callbacks);
            return result_;
        },
        L"拖拽导出任务启动失败。");
}

void DragOutProgressDialog::ShowEnding(const PelkArchive::ArchiveError& result) {
    if (!result.Ok()) ShowExtractOutcome(GetHWND(), FailureCaption(), result, report_, folder_, archivePath_);
}
