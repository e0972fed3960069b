// Time from NavigateToFolder and from OpenArchive to listed rows, with the peak memory of the
// process; for an archive also entering its first folder, going up, filtering and listing the level
// again (in the order found when it was first listed), each to the listed rows.
//   QT_QPA_PLATFORM=offscreen build/bin/mainwindow_bench folder|archive|browse PATH [FILTER]
// Each case runs in its own process so that the peak memory is that case's alone. "browse" opens
// the archive and then times the steps on its levels; FILTER defaults to "7".
#include <sys/resource.h>
#include <time.h>
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>
#include <string>

#include "mainwindow/mainwindow.h"
#include "platform/dui/paintmanager.h"
#include "platform/system/localzone.h"

namespace {

double PeakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Processor time of the whole process (user and system), steadier than wall time on a busy machine.
double ProcessorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

template <typename Action>
void Measure(const char* label, MainWindow& window, Action action) {
    QElapsedTimer timer;
    const double processor = ProcessorSeconds();
    timer.start();
    action();
    QApplication::processEvents();  // the view lays out the visible rows
    std::printf("%-28s %8.3f s  %7zu rows  peak %6.1f MB  cpu %8.3f s\n", label, timer.nsecsElapsed() / 1e9,
                static_cast<size_t>(window.VisibleRowCount()), PeakMegabytes(),
                ProcessorSeconds() - processor);
}

template <typename Widget>
Widget* Find(MainWindow& window, const char* name) {
    return window.Widget()->findChild<Widget*>(QString::fromLatin1(name));
}

// The first folder row of the level shown, or -1.
int FirstFolderRow(const MainWindow& window) {
    for (int i = 0; i < window.VisibleRowCount(); ++i) {
        if (window.VisibleRow(i)->isFolder) return i;
    }
    return -1;
}

void Browse(MainWindow& window, const QString& filter) {
    if (const int folder = FirstFolderRow(window); folder >= 0) {
        Measure("enter folder", window, [&] { window.ActivateItem(folder); });
        Measure("up", window, [&] { window.GoUp(); });
    }
    auto* search = Find<QLineEdit>(window, "search");
    auto* button = Find<QAbstractButton>(window, "search_button");
    auto* refresh = Find<QAbstractButton>(window, "refresh");
    if (!search || !button || !refresh) return;
    search->setText(filter);
    Measure("filter", window, [&] { button->click(); });
    Measure("filter cleared", window, [&] { search->clear(); });
    Measure("listed again (refresh)", window, [&] { refresh->click(); });
}

}  // namespace

int main(int argc, char** argv) {
    const std::string which = argc >= 3 ? argv[1] : "";
    if (which != "folder" && which != "archive" && which != "browse") {
        std::fputs("usage: mainwindow_bench folder|archive|browse PATH [FILTER]\n", stderr);
        return 2;
    }
    Platform::ReadLocalZoneOnce();  // as the program does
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
        return 0;
    }
    Measure("OpenArchive", window, [&] { window.OpenArchive(path, L""); });
    if (which == "browse") Browse(window, argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("7"));
    return 0;
}
