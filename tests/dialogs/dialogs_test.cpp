/*
 * Exercises the password dialog, the about dialog and CenterOnOwnerMonitor through their real
 * windows. Each run queues its script with WhenIdle before calling ShowModal, because ShowModal
 * does not return until a button ends the dialog. The script reads the widgets and presses a named
 * button. The test then checks the code ShowModal returned (1 after ok or close, 2 after cancel
 * here) and what the dialog kept. One test points the skin resource path at a temporary folder and
 * puts the previous path back after its run.
 */
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "dialogs/aboutdialog.h"
#include "dialogs/centeronownermonitor.h"
#include "dialogs/passworddialog.h"
#include "tests/support/dialoganswers.h"
#include "tests/support/guitest.h"
#include "tests/support/testsupport.h"

namespace {

using PelkTest::ClickButton;
using PelkTest::Find;
using PelkTest::WhenIdle;

// The code ShowModal returned, together with the password read from the dialog after it closed.
struct PasswordRun {
    UINT result;
    std::wstring password;
};

// Runs a PasswordDialog; `act` operates it once it is up.
PasswordRun RunPasswordDialog(const std::function<void(QWidget*)>& act) {
    PasswordDialog dialog;
    dialog.Create(nullptr, L"输入密码", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, 0, 0, 400, 210);
    QWidget* widget = dialog.Widget();
    EXPECT_EQ(widget->windowTitle(), QStringLiteral("输入密码"));
    EXPECT_EQ(widget->objectName(), QStringLiteral("PelkCompressPasswordDialog"));
    // This must be queued before ShowModal, which blocks. The lambda copies the widget pointer and
    // `act`, so it does not depend on this frame's locals.
    WhenIdle([widget, act] { act(widget); });
    const UINT result = dialog.ShowModal();
    // Password() is read only after ShowModal has returned, so it reflects what the dialog kept
    // when it closed.
    return {result, dialog.Password()};
}

// Three runs in a row. Typed text and ok return 1 with that text, including the Chinese part and
// the space. Ok on an untouched box returns 1 with an empty string. Text typed and then cancelled
// returns 2, and the password stays empty.
TEST(PasswordDialog, OkCancelAndEmptyPassword) {
    const auto typed = RunPasswordDialog([](QWidget* widget) {
        auto* edit = qobject_cast<QLineEdit*>(Find(widget, "password"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(widget->focusWidget(), edit) << "the password box has the focus";
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        edit->setText(QStringLiteral("秘密 pass"));
        ClickButton(widget, "ok");
    });
    EXPECT_EQ(typed.result, 1u);
    EXPECT_EQ(typed.password, L"秘密 pass");

    const auto empty = RunPasswordDialog([](QWidget* widget) { ClickButton(widget, "ok"); });
    EXPECT_EQ(empty.result, 1u);
    EXPECT_EQ(empty.password, L"");

    const auto cancelled = RunPasswordDialog([](QWidget* widget) {
        qobject_cast<QLineEdit*>(Find(widget, "password"))->setText(QStringLiteral("typed"));
        ClickButton(widget, "cancel");
    });
    EXPECT_EQ(cancelled.result, 2u);
    EXPECT_EQ(cancelled.password, L"") << "cancel leaves the field unchanged";
}

// The temporary skin's password.xml has an ok button but no widget named "password", so the dialog
// has no edit to read and must still return 1 with an empty password.
TEST(PasswordDialog, AMissingEditGivesAnEmptyPassword) {
    PelkTest::TempDir skins;
    PelkTest::WriteFile(
        skins / "pelkcompress/password.xml",
        "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"root\"><layout class=\"QVBoxLayout\">"
        "<item><widget class=\"QPushButton\" name=\"ok\"/></item></layout></widget></ui>");
    const auto previous = CPaintManagerUI::GetResourcePath();
    CPaintManagerUI::SetResourcePath(skins.Path());
    const auto run = RunPasswordDialog([](QWidget* widget) { ClickButton(widget, "ok"); });
    // The previous resource path is restored right after the run, before the expectations, so
    // later tests load the normal skins again.
    CPaintManagerUI::SetResourcePath(previous);
    EXPECT_EQ(run.result, 1u);
    EXPECT_EQ(run.password, L"");
}

// The dialog's frame must land centred in the primary screen's available area. For example, an
// area 1920 wide starting at 0 and a frame 400 wide give left = 0 + (1920 - 400) / 2 = 760, and
// the top is computed the same way from the heights.
TEST(CenterOnOwnerMonitor, HiddenOwnerMeansTheCursorScreen) {
    QWidget owner;  // never shown
    PasswordDialog dialog;
    dialog.Create(nullptr, L"输入密码", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, 0, 0, 400, 210);
    // Passing the dialog's own window flags keeps it a top-level window with an owner, instead of
    // making it a child widget of `owner`.
    dialog.Widget()->setParent(&owner, dialog.Widget()->windowFlags());
    CenterOnOwnerMonitor(dialog.GetHWND());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = dialog.Widget()->frameGeometry();
    EXPECT_EQ(frame.left(), area.left() + (area.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), area.top() + (area.height() - frame.height()) / 2);
    CenterOnOwnerMonitor(nullptr);  // not a window: nothing happens
}

// Runs an about dialog with the given version source and records the version label's text while it
// is up. It ends the dialog with the named button and expects 1 from ShowModal whichever button is
// pressed.
QString RunAboutDialog(AboutDialog::VersionSource source, const char* button) {
    AboutDialog dialog(source);
    dialog.Create(nullptr, L"关于", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 440, 260);
    QString shown;
    // Capturing by reference holds because ShowModal below runs this lambda before the function
    // returns.
    WhenIdle([&] {
        shown = qobject_cast<QLabel*>(Find(dialog.Widget(), "version"))->text();
        ClickButton(dialog.Widget(), button);
    });
    EXPECT_EQ(dialog.ShowModal(), 1u);
    return shown;
}

// A null source makes the dialog show the library's version string. A source that returns null
// makes it show dashes instead.
TEST(AboutDialog, ShowsTheLibraryVersionOrDashes) {
    EXPECT_EQ(RunAboutDialog(nullptr, "ok"), QStringLiteral("版本号：3.0.0.0"));
    EXPECT_EQ(RunAboutDialog([]() -> const char16_t* { return nullptr; }, "close"),
              QStringLiteral("版本号：--"));
}

}  // namespace
