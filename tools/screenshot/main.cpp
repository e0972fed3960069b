// pelk-screenshot: renders a window of the program to a PNG, for looking at it without a desktop.
//   pelk-screenshot password|about OUT.png
//   pelk-screenshot main PATH details|list|icons OUT.png   (PATH: a folder or an archive)
//   pelk-screenshot main ARCHIVE testing OUT.png           (the task panel 1.5 s into a test)
//   pelk-screenshot quickextract ARCHIVE DEST OUT.png      (grabbed while it works)
//   pelk-screenshot extract DEST OUT.png                   (the extraction dialog proposing DEST)
//   pelk-screenshot create FOLDER OUT.png                  (the compression dialog saving to FOLDER)
//   pelk-screenshot modal SCENE ARGS... OUT.png            (the whole screen with a box or picker up):
//       overwrite ARCHIVE | open-error FILE | quickextract-error ARCHIVE DEST |
//       save-picker FOLDER DROPPED | folder-picker FOLDER
//   pelk-screenshot quickzip SOURCE ARCHIVE DELAY_MS OUT.png (grabbed DELAY_MS into the work)
//   pelk-screenshot uninstall confirm|progress FOLDER OUT.png (the uninstaller's two pages for the
//       install folder FOLDER; the progress page at 42 %, no uninstall is run)
//   pelk-screenshot screen OUT.png                         (the whole display, other programs too)
// "testing-narrow" is "testing" with the window at its minimum width. With --screen first, the
// whole display is grabbed instead of the window (under X with a window manager: frames and all).
// Run with QT_QPA_PLATFORM=offscreen (no display needed) or under xvfb-run; tools/screenshot/look.sh
// takes the set of screenshots under a virtual display with a window manager.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/aboutdialog.h"
#include "dialogs/compressiondialog.h"
#include "dialogs/extractdialog.h"
#include "dialogs/extractreportdialog.h"
#include "dialogs/passworddialog.h"
#include "dialogs/quickextractprogressdialog.h"
#include "dialogs/quickzipprogressdialog.h"
#include "mainwindow/mainwindow.h"
#include "platform/dui/paintmanager.h"
#include "tools/screenshot/modalscenes.h"
#include "uninstaller/pelkuninstalldlg.h"

namespace {

bool grabScreen = false;

// The window as it painted itself, or the whole screen it is on.
QPixmap Grab(QWidget* window) {
    if (!grabScreen) return window->grab();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen->grabWindow(0);
}

// Shows the window modally and saves it once it has painted (after `delayMs`).
int Capture(WindowImplBase& window, const QString& output, int delayMs = 300) {
    int status = 1;
    QTimer::singleShot(delayMs, [&] {
        status = Grab(window.Widget()).save(output) ? 0 : 1;
        window.Close(2);
    });
    window.ShowModal();
    return status;
}

// The uninstaller's window on the page asked for; the button starts nothing here.
int CaptureUninstaller(const std::string& page, const std::filesystem::path& folder, const QString& output) {
    PelkUnInstallDlg window(folder, [](PelkUnInstallDlg&) {});
    window.CreateCentered();
    window.ShowWindow(true);
    QApplication::processEvents();
    if (page == "progress") {
        TNotifyUI click{L"click", L"btnUnInstall", nullptr};
        window.Notify(click);
        window.ReportProgress(42);
    }
    QElapsedTimer painted;
    painted.start();
    while (painted.elapsed() < (grabScreen ? 500 : 50))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return Grab(window.Widget()).save(output) ? 0 : 1;
}

// What an extraction into DEST that kept many files with long names, skipped links, met a damaged
// item and stopped at an unsafe path reports: the summary with every part filled.
PelkArchive::ExtractReport LongReport() {
    PelkArchive::ExtractReport report;
    report.filesWritten = 1284;
    const std::wstring folder =
        L"项目资料/2024年度/非常长的中文文件夹名称用来检查窗口宽度是否保持不变以及路径是否按照实际宽度换行/";
    for (int i = 1; i <= 36; ++i)
        report.keptExisting.push_back(folder + L"季度报告与会议纪要-第" + std::to_wstring(i) +
                                      L"部分（最终修订版）.docx");
    report.skippedLinks = {L"项目资料/current", L"项目资料/工具/bin/latest -> ../releases/3.1",
                           L"lib/libpelk.so"};
    report.damaged = {folder + L"数据备份.bak"};
    report.stop = {
        PelkArchive::ArchiveErrorCode::UnsafePath, 0,
        L"Blocked unsafe archive path: ../../../../home/用户/.config/autostart/非常长的启动项名称.desktop"};
    report.stopItem = L"../../../../home/用户/.config/autostart/非常长的启动项名称.desktop";
    return report;
}

}  // namespace

// The main window showing PATH in the given view mode; the view mode is clicked into place.
int CaptureMainWindow(const QString& path, const std::string& mode, const QString& output) {
    MainWindow window;
    window.CreateCentered();
    window.ShowWindow(true);
    QApplication::processEvents();
    window.OpenArchive(path, L"");
    if (mode == "testing" || mode == "testing-narrow") {
        if (mode == "testing-narrow")
            window.Widget()->resize(window.Widget()->minimumSizeHint().width(), window.Widget()->height());
        window.OnTest();
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 1500)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const int wanted = mode == "list" ? 1 : mode == "icons" ? 2 : 0;
    while (static_cast<int>(window.CurrentViewMode()) != wanted) {
        TNotifyUI click{L"click", L"view_mode", nullptr};
        window.Notify(click);
    }
    // Half a second for the window manager to map and draw the window before the screen is grabbed.
    QElapsedTimer painted;
    painted.start();
    while (painted.elapsed() < (grabScreen ? 500 : 0) || painted.elapsed() == 0)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const bool saved = Grab(window.Widget()).save(output);
    window.Close(1);
    return saved ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "modal") {
        QApplication application(argc, argv);
        CPaintManagerUI::Initialize(application);
        const QStringList arguments = QApplication::arguments().mid(3);
        const int status = CaptureModalScene(QApplication::arguments()[2], arguments);
        if (status == 2) std::fputs("pelk-screenshot modal: unknown scene or wrong arguments\n", stderr);
        return status;
    }
    if (argc > 1 && std::string(argv[1]) == "--screen") {
        grabScreen = true;
        --argc;
        ++argv;
    }
    if (argc == 3 && std::string(argv[1]) == "screen") {
        QApplication application(argc, argv);
        return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (argc == 5 && std::string(argv[1]) == "uninstall") {
        QApplication application(argc, argv);
        CPaintManagerUI::Initialize(application);
        return CaptureUninstaller(argv[2], argv[3], QString::fromLocal8Bit(argv[4]));
    }
    if (argc == 6 && std::string(argv[1]) == "quickzip") {
        QApplication application(argc, argv);
        CPaintManagerUI::Initialize(application);
        QuickZipProgressDialog dialog({argv[2]}, argv[3], {});
        dialog.Create(nullptr, L"正在压缩 - Pelk压缩", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 530, 230);
        dialog.CenterWindow();
        return Capture(dialog, QString::fromLocal8Bit(argv[5]), std::atoi(argv[4]));
    }
    if (argc == 5 && std::string(argv[1]) == "quickextract") {
        QApplication application(argc, argv);
        CPaintManagerUI::Initialize(application);
        QuickExtractProgressDialog dialog(argv[2], argv[3]);
        dialog.Create(nullptr, L"正在解压 - Pelk压缩", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 530, 230);
        dialog.CenterWindow();
        return Capture(dialog, QString::fromLocal8Bit(argv[4]), 1500);
    }
    if (argc == 4 && std::string(argv[1]) == "create") {
        QApplication application(argc, argv);
        CPaintManagerUI::Initialize(application);
        CompressionDialog dialog({}, L"项目资料", argv[2]);
        dialog.Create(nullptr, L"您将创建一个压缩文件", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 520, 430);
        dialog.CenterWindow();
        QTimer::singleShot(100, [&] {
            TNotifyUI click{L"click", L"add_password", nullptr};
            dialog.Notify(click);
        });
        return Capture(dialog, QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 4 && std::string(argv[1]) == "report") {
        QApplication application(argc, argv);
        CPaintManagerUI::Initialize(application);
        ExtractReportDialog dialog(LongReport(), argv[2],
                                   "/home/用户/下载/项目资料（完整备份）2024年12月.7z");
        dialog.Create(nullptr, L"解压结果", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 520, 420);
        dialog.CenterWindow();
        return Capture(dialog, QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 4 && std::string(argv[1]) == "extract") {
        QApplication application(argc, argv);
        CPaintManagerUI::Initialize(application);
        ExtractDialog dialog(argv[2]);
        dialog.Create(nullptr, L"解压文件", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 520, 190);
        dialog.CenterWindow();
        return Capture(dialog, QString::fromLocal8Bit(argv[3]));
    }
    if (argc != 3 && !(argc == 5 && std::string(argv[1]) == "main")) {
        std::fputs(
            "usage: pelk-screenshot password|about OUT.png\n"
            "       pelk-screenshot main PATH details|list|icons|testing|testing-narrow OUT.png\n"
            "       pelk-screenshot quickzip SOURCE ARCHIVE DELAY_MS OUT.png\n"
            "       pelk-screenshot quickextract ARCHIVE DEST OUT.png | create FOLDER OUT.png | extract DEST "
            "OUT.png\n"
            "       pelk-screenshot report DEST OUT.png   (the extraction summary with long names)\n"
            "       pelk-screenshot screen OUT.png   (any of them may start with --screen)\n"
            "       pelk-screenshot modal SCENE ARGS... OUT.png\n",
            stderr);
        return 2;
    }
    QApplication application(argc, argv);
    CPaintManagerUI::Initialize(application);
    if (argc == 5)
        return CaptureMainWindow(QString::fromLocal8Bit(argv[2]), argv[3], QString::fromLocal8Bit(argv[4]));
    const std::string which = argv[1];
    const QString output = QString::fromLocal8Bit(argv[2]);
    if (which == "password") {
        PasswordDialog dialog;
        dialog.Create(nullptr, L"输入密码", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, 0, 0, 400, 210);
        dialog.CenterWindow();
        return Capture(dialog, output);
    }
    if (which == "about") {
        AboutDialog dialog;
        dialog.Create(nullptr, L"关于", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 440, 260);
        dialog.CenterWindow();
        return Capture(dialog, output);
    }
    std::fprintf(stderr, "unknown window: %s\n", which.c_str());
    return 2;
}
