/*
 * Extracts a whole archive on the base dialog's worker. Start checks that the archive exists,
 * loads the engine, and opens the session with the password retry rule. It then asks up front when
 * items are encrypted and starts Extract with existing files skipped and file times restored. The
 * worker fills report_, which ShowEnding passes with the result to ShowExtractOutcome, so the
 * ending is the summary, the error box or nothing.
 */
#include "dialogs/quickextractprogressdialog.h"

#include <system_error>

#include "app/displayformat.h"
#include "app/pathtext.h"
#include "dialogs/extractreportdialog.h"
#include "dialogs/passwordretry.h"
#include "dialogs/taskmessages.h"
#include "platform/text/utf.h"

QuickExtractProgressDialog::QuickExtractProgressDialog(std::filesystem::path archivePath,
                                                       std::filesystem::path destination,
                                                       bool intoArchiveFolder)
    : QuickProgressDialog({TaskMessage::kQuickExtractProgress, TaskMessage::kQuickExtractFinished},
                          L"解压失败", L"解压速度: ", archivePath),
      archivePath_(std::move(archivePath)),
      destination_(std::move(destination)),
      intoArchiveFolder_(intoArchiveFolder) {}

void QuickExtractProgressDialog::Start() {
    SetStartTexts(L"正在解压: " + Platform::WideFromPath(archivePath_.filename()) + L" - Pelk压缩",
                  L"解压到: " + Platform::WideFromPath(destination_));
    std::error_code statusError;
    // A missing archive and a status error both end here with a plain message, before the engine
    // is loaded.
    if (!std::filesystem::exists(std::filesystem::status(archivePath_, statusError)) || statusError) {
        Fail(L"选择的压缩包不存在。");
        return;
    }
    PelkArchive::ArchiveError error;
    if (!LoadEngine(error)) {
        Complete(error);
        return;
    }
    // password_ keeps what a retry prompt received, so the extraction below reuses it without
    // asking again.
    error = AttemptWithPassword(GetHWND(), password_, [this](const std::wstring& password) {
        return engine_.Open(archivePath_, session_, password);
    });
    if (!error.Ok()) {
        Complete(error);
        return;
    }
    // Opening can succeed without a password when only the data is encrypted, so this asks before
    // any item is decoded.
    if (!PasswordAtHand(GetHWND(), *session_, {}, password_)) {
        Complete(kPasswordPromptDismissed);
        return;
    }
    PelkArchive::ExtractOptions options;
    options.destination = destination_;
    options.password = password_;
    options.overwriteMode = PelkArchive::OverwriteMode::Skip;
    options.restoreTimes = true;
    options.intoArchiveFolder = intoArchiveFolder_;
    StartTask(
        [this, session = session_.get(), options](const PelkArchive::CancellationToken& token,
                                                  const PelkArchive::TaskCallbacks& callbacks) {
            return engine_.Extract(session, {}, options, token, callbacks, report_);
        },
        L"解压任务启动失败。");
}

void QuickExtractProgressDialog::ShowEnding(const PelkArchive::ArchiveError& result) {
    ShowExtractOutcome(GetHWND(), FailureCaption(), result, report_, destination_, archivePath_);
}
