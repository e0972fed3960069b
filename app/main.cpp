// PelkCompress: one mode per process, chosen by the command line; every mode exits with 0.
#include <QApplication>
#include <cstdio>

#include "app/commandline.h"
#include "mainwindow/mainwindow.h"
#include "platform/dui/paintmanager.h"

namespace {

// Sizes the window from its stored settings, centres and shows it, and asks it to open the given
// path before entering the message loop; it returns 0 once the loop returns.
int RunMainWindow(const QString& openPath) {
    MainWindow window;
    window.Create(nullptr, L"Pelk压缩", WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, 0, 0,
                  window.Settings().windowWidth, window.Settings().windowHeight);
    window.CenterWindow();
    window.ShowWindow(true);
    if (!openPath.isEmpty()) window.OpenArchive(openPath, L"");
    CPaintManagerUI::MessageLoop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PelkCompress"));
    CPaintManagerUI::Initialize(application);
    const ProgramCommand command = ParseProgramCommand(QApplication::arguments());
    // Only the main window mode runs here; every other mode prints a notice to stderr and still
    // exits with 0.
    if (command.mode == ProgramMode::MainWindow) return RunMainWindow(command.openPath);
    std::fputs("PelkCompress: this mode is not available in this build yet\n", stderr);
    return 0;
}
