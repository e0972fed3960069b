/*
 * Runs one program mode to completion: the browser window, or a single-purpose mode that may first
 * ask through a modal dialog and then shows a modal progress dialog for a quick ZIP or an
 * extraction. Paths arrive through PathFromQString, so escaped name bytes survive; every route
 * returns 0.
 */
#include "app/program/programmodes.h"

#include <QApplication>

#include "app/pathtext.h"
#include "dialogs/compressiondialog.h"
#include "dialogs/extractdialog.h"
#include "dialogs/quickextractprogressdialog.h"
#include "dialogs/quickzipprogressdialog.h"
#include "mainwindow/mainwindow.h"
#include "platform/dui/messagebox.h"
#include "platform/dui/paintmanager.h"
#include "platform/file/fileoperations.h"
#include "platform/naming/archivenames.h"
#include "platform/text/utf.h"

int RunMainWindow(const QString& openPath) {
    MainWindow window;
    window.CreateCentered();
    window.ShowWindow(true);
    // The path is opened only after the window is shown, with an empty second argument.
    if (!openPath.isEmpty()) window.OpenArchive(openPath, L"");
    CPaintManagerUI::MessageLoop();
    return 0;
}

namespace {

void RunQuickZip(const std::vector<std::filesystem::path>& sources, const std::filesystem::path& output,
                 const PelkArchive::CompressionOptions& options) {
    QuickZipProgressDialog dialog(sources, output, options);
    // Both quick dialogs are modal 530 by 230 tool windows with no owner; the call returns when
    // ShowModal does.
    dialog.Create(nullptr, L"正在压缩 - Pelk压缩", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 530, 230);
    dialog.CenterWindow();
    dialog.ShowModal();
}

void RunQuickExtract(const std::filesystem::path& archive, const std::filesystem::path& destination,
                     bool intoArchiveFolder = false) {
    QuickExtractProgressDialog dialog(archive, destination, intoArchiveFolder);
    dialog.Create(nullptr, L"正在解压 - Pelk压缩", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 530, 230);
    dialog.CenterWindow();
    dialog.ShowModal();
}

// The options the quick modes start from: ZIP, level 5, no password, solid, no volumes.
PelkArchive::CompressionOptions InitialCompressionOptions() {
    PelkArchive::CompressionOptions options;
    options.format = PelkArchive::ArchiveFormat::Zip;
    options.level = 5;
    return options;
}

}  // namespace

int RunSinglePurposeMode(const ProgramCommand& command) {
    std::vector<std::filesystem::path> paths;
    for (const QString& path : command.paths)
        paths.push_back(PathFromQString(path));
    switch (command.mode) {
        case ProgramMode::CompressDialog: {
            // An empty path list ends the mode silently, with no dialog.
            if (paths.empty()) return 0;
            for (const auto& path : paths) {
                // Every source is checked before the dialog opens; one missing source shows the
                // error and ends the mode.
                if (!Platform::SourceExists(path)) {
                    MessageBoxW(nullptr, L"选择的文件或文件夹不存在。", L"Pelk压缩", MB_ICONERROR);
                    return 0;
                }
            }
            // The suggested name comes from all sources, the suggested folder from the first
            // source's parent.
            CompressionDialog dialog(InitialCompressionOptions(),
                                     Platform::WideFromPath(Platform::DefaultArchiveBaseName(paths)),
                                     Platform::ParentOrCurrentFolder(paths.front()));
            dialog.SetSources(paths);
            dialog.Create(nullptr, L"您将创建一个压缩文件", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 520, 430);
            dialog.CenterWindow();
            // Compression runs only when the dialog returns 1 with a non-empty output path; any
            // other result just exits.
            if (dialog.ShowModal() == 1 && !dialog.OutputPath().empty())
                RunQuickZip(paths, dialog.OutputPath(), dialog.Options());
            return 0;
        }
        case ProgramMode::CompressZip:
            // No dialog: the output path is derived from the sources and the start options are
            // used as they are.
            RunQuickZip(paths, Platform::QuickZipOutputPath(paths), InitialCompressionOptions());
            return 0;
        case ProgramMode::ExtractHere:
            // paths.front() relies on the parser giving every extract mode exactly one path; here
            // it extracts beside the archive, not into a folder of its own.
            RunQuickExtract(paths.front(), Platform::ParentOrCurrentFolder(paths.front()));
            return 0;
        case ProgramMode::ExtractDialog: {
            const auto& archive = paths.front();
            ExtractDialog dialog(Platform::ParentOrCurrentFolder(archive) /
                                 Platform::ArchiveFolderName(archive));
            dialog.Create(nullptr, L"解压文件", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 520, 190);
            dialog.CenterWindow();
            // The chosen destination is passed with the archive-folder flag set, as in
            // ExtractFolder.
            if (dialog.ShowModal() == 1) RunQuickExtract(archive, dialog.Destination(), true);
            return 0;
        }
        case ProgramMode::ExtractFolder:
            RunQuickExtract(
                paths.front(),
                Platform::ParentOrCurrentFolder(paths.front()) / Platform::ArchiveFolderName(paths.front()),
                true);
            return 0;
        case ProgramMode::MainWindow:
            return RunMainWindow(command.openPath);
    }
    return 0;
}
