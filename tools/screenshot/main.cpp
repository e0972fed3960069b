// pelk-screenshot: renders a window of the program to a PNG, for looking at it without a desktop.
//   pelk-screenshot password|about OUT.png
// Run with QT_QPA_PLATFORM=offscreen (no display needed) or under xvfb-run.
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string>

#include "dialogs/aboutdialog.h"
#include "dialogs/passworddialog.h"
#include "platform/dui/paintmanager.h"

namespace {

// Shows the window modally and saves it once it has painted.
int Capture(WindowImplBase& window, const QString& output) {
    int status = 1;
    QTimer::singleShot(300, [&] {
        status = window.Widget()->grab().save(output) ? 0 : 1;
        window.Close(2);
    });
    window.ShowModal();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: pelk-screenshot password|about OUT.png\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    CPaintManagerUI::Initialize(application);
    const std::string which = argv[1];
    const QString output = QString::fromLocal8Bit(argv[2]);
    if (which == "password") {
        PasswordDialog dialog;
        dialog.Create(nullptr, L"输入密码", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, 0, 0, 400, 210);
        return Capture(dialog, output);
    }
    if (which == "about") {
        AboutDialog dialog;
        dialog.Create(nullptr, L"关于", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 440, 260);
        return Capture(dialog, output);
    }
    std::fprintf(stderr, "unknown window: %s\n", which.c_str());
    return 2;
}
