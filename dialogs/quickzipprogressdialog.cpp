/*
 * Compresses the chosen files and folders into one archive on the base dialog's worker. Start
 * checks that every source exists, loads the engine and runs Create with the options given at
 * construction. Any failure on the way ends the window through Fail or Complete.
 */
#include "dialogs/quickzipprogressdialog.h"

#include "app/displayformat.h"
#include "dialogs/taskmessages.h"
#include "platform/file/fileoperations.h"
#include "platform/text/utf.h"

QuickZipProgressDialog::QuickZipProgressDialog(std::vector<std::filesystem::path> sources,
                                               std::filesystem::path outputPath,
                                               PelkArchive::CompressionOptions options)
    : QuickProgressDialog({TaskMessage::kQuickZipProgress, TaskMessage::kQuickZipFinished}, L"压缩失败",
                          L"压缩速度: ", outputPath),
      sources_(std::move(sources)),
      outputPath_(std::move(outputPath)),
      options_(std::move(options)) {}

void QuickZipProgressDialog::Start() {
    const std::wstring output = Platform::WideFromPath(outputPath_);
    SetStartTexts(L"正在压缩: " + Platform::WideFromPath(outputPath_.filename()) + L" - Pelk压缩",
                  L"压缩到: " + output);
    for (const auto& source : sources_) {
        // The first missing source ends the window with a message before the engine is loaded;
        // later sources are not checked.
        if (!Platform::SourceExists(source)) {
            Fail(L"选择的文件或文件夹不存在。");
            return;
        }
    }
    PelkArchive::ArchiveError error;
    if (!LoadEngine(error)) {
        Complete(error);
        return;
    }
    StartTask(
        [this, sources = sources_, output = outputPath_, options = options_](
            const PelkArchive::CancellationToken& token, const PelkArchive::TaskCallbacks& callbacks) {
            return engine_.Create(output, sources, options, token, callbacks);
        },
        L"压缩任务启动失败。");
}
