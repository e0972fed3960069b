// Time from NavigateToFolder and from OpenArchive to listed rows, for a folder of 100,000 files and
// an archive level of 100,000 entries, with the peak memory of the process.
//   QT_QPA_PLATFORM=offscreen build/bin/mainwindow_bench folder|archive PATH
// Each case runs in its own process so that the peak memory is that case's alone.
#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <string>

#include "mainwindow/mainwindow.h"
#include "platform/dui/paintmanager.h"

namespace {

double PeakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

template <typename Action>
void Measure(const char* label, MainWindow& window, Action action) {
    QElapsedTimer timer;
    timer.start();
    action();
    QApplication::processEvents();  // the view lays out the visible rows
    std::printf("%-28s %8.3f s  %7zu rows  peak %6.1f MB\n", label, timer.nsecsElapsed() / 1e9,
                window.VisibleRows().size(), PeakMegabytes());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string which = argc == 3 ? argv[1] : "";
    if (which != "folder" && which != "archive") {
        std::fputs("usage: mainwindow_bench folder|archive PATH\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    CPaintManagerUI::Initialize(application);
    MainWindow window;
    window.Create(nullptr, L"Pelk压缩", WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 976, 640);
    window.ShowWindow(true);
    QApplication::processEvents();
    std::printf("start                                                   peak %6.1f MB\n", PeakMegabytes());
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (which == "folder") {
        Measure("NavigateToFolder", window, [&] { window.NavigateToFolder(path); });
    } else {
        Measure("OpenArchive", window, [&] { window.OpenArchive(path, L""); });
    }
    return 0;
}
