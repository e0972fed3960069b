// How the window layer sizes, frames and moves windows: elided text, frame buttons, title-bar drags.
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/dui/elidedtext.h"
#include "platform/dui/windowimplbase.h"
#include "tests/support/guitest.h"

namespace {

using namespace PelkTest;

const QString kLongChineseText =
    QStringLiteral("/home/用户/").repeated(1) +
    QStringLiteral("非常长的中文文件夹名称用来检查窗口宽度是否保持不变/").repeated(8) +
    QStringLiteral("最后的文件.txt");

// A window drawn from one of the program's skins, with the style its creator gives it.
class SkinProbe : public WindowImplBase {
public:
    explicit SkinProbe(std::wstring skin) : skin_(std::move(skin)) {}

protected:
    std::wstring GetSkinFile() const override { return skin_; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressSkinProbe"; }

private:
    std::wstring skin_;
};

// Before the label elided its text, its minimum width was that of the whole text: a long path
// in a title widened the window holding it.
TEST(ElidedText, ALongTextNeverWidensItsWindow) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* label = new Dui::ElidedLabel();
    layout->addWidget(label);
    layout->addStretch();
    window.resize(400, 60);
    window.show();
    const int minimum = window.minimumSizeHint().width();
    struct Mode {
        const char* name;
        Qt::TextElideMode mode;
    };
    for (const Mode& mode :
         {Mode{"end", Qt::ElideRight}, Mode{"middle", Qt::ElideMiddle}, Mode{"front", Qt::ElideLeft}}) {
        SCOPED_TRACE(mode.name);
        Dui::SetElideMode(label, mode.mode);
        label->setText(kLongChineseText);
        QApplication::processEvents();
        EXPECT_EQ(window.width(), 400);
        EXPECT_EQ(window.minimumSizeHint().width(), minimum);
        EXPECT_EQ(label->text(), kLongChineseText) << "the control keeps the whole text";
        const QString shown = label->ShownText();
        EXPECT_TRUE(label->IsElided());
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width())
            << "measured, not counted: Chinese characters are about twice as wide as Latin ones";
        EXPECT_GT(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width() / 2)
            << "and it uses the room it has";
        if (mode.mode != Qt::ElideRight) EXPECT_TRUE(shown.endsWith(QStringLiteral("文件.txt")));
        if (mode.mode != Qt::ElideLeft) EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/")));
    }
    label->setText(QStringLiteral("短文本"));
    EXPECT_FALSE(label->IsElided());
    EXPECT_EQ(label->ShownText(), QStringLiteral("短文本"));
}

TEST(ElidedText, TheAddressBoxShowsItsWholeTextWhileFocused) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* edit = new Dui::ElidedLineEdit();
    Dui::SetElideMode(edit, Qt::ElideMiddle);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);  // as in the main window's skin
    layout->addWidget(edit);
    window.resize(300, 60);
    window.show();
    edit->setText(kLongChineseText);
    QApplication::processEvents();
    ASSERT_FALSE(edit->hasFocus());
    EXPECT_EQ(window.width(), 300);
    EXPECT_NE(edit->ShownText(), kLongChineseText);
    EXPECT_TRUE(edit->ShownText().endsWith(QStringLiteral("文件.txt")));
    edit->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->hasFocus(); }));
    EXPECT_EQ(edit->ShownText(), kLongChineseText) << "so that it can be selected and copied whole";
}

// The tool-window style was ignored: the password dialog and the message boxes had minimise and
// maximise buttons, and a framed dialog could be resized (window managers that ignore the buttons
// the frame asks for still offer no maximise for a window of one size).
TEST(WindowFrame, ToolWindowsGetATitleAndACloseButtonOnly) {
    struct Case {
        const char* name;
        UINT style;
        UINT exStyle;
        bool minimize;
        bool maximize;
        bool resizable;
    };
    const Case cases[] = {
        {"password dialog", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, false, false, false},
        {"tool window asking for buttons", WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_EX_TOOLWINDOW,
         false, false, false},
        {"ordinary framed window", WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, true, true, false},
        {"framed window without buttons", WS_CAPTION | WS_SYSMENU, 0, false, false, false},
        {"framed window with a sizing border", WS_OVERLAPPEDWINDOW, 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinProbe window(L"pelkcompress/password.xml");
        window.Create(nullptr, L"probe", c.style, c.exStyle, 0, 0, 200, 100);
        const Qt::WindowFlags flags = window.Widget()->windowFlags();
        EXPECT_FALSE(flags & Qt::FramelessWindowHint);
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimize);
        EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.maximize);
        EXPECT_EQ(window.Widget()->minimumSize() != window.Widget()->maximumSize(), c.resizable);
    }
}

TEST(WindowFrame, NoWindowStartsLargerThanTheScreen) {
    SkinProbe window(L"pelkcompress/about.xml");
    window.Create(nullptr, L"probe", WS_POPUP, 0, 0, 0, 100000, 100000);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_EQ(window.Widget()->size(), screen);
}

// Presses on the title bar at `from`, moves the mouse by `by` in steps and releases there, as a
// user's hand does: the mouse moves on the screen while the bar moves with the window.
void DragTitleBar(QWidget* titleBar, QPoint from, QPoint by) {
    const QPoint origin = titleBar->mapToGlobal(from);
    const auto send = [titleBar](QEvent::Type type, QPoint global, Qt::MouseButton button,
                                 Qt::MouseButtons buttons) {
        QMouseEvent event(type, titleBar->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(titleBar, &event);
    };
    send(QEvent::MouseButtonPress, origin, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, origin + by * step / 4, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, origin + by, Qt::LeftButton, Qt::NoButton);
}

// Only the main window moved with its title bar: the frameless dialogs stayed where they opened.
TEST(WindowFrame, EveryFramelessWindowMovesWithItsTitleBar) {
    struct Case {
        const wchar_t* skin;
        int width;
        int height;
    };
    const Case cases[] = {
        {L"pelkcompress/main.xml", 976, 640},          {L"pelkcompress/create.xml", 520, 430},
        {L"pelkcompress/extract.xml", 520, 190},       {L"pelkcompress/about.xml", 440, 260},
        {L"pelkcompress/quickzip.xml", 530, 230},      {L"pelkcompress/quickextract.xml", 530, 230},
        {L"pelkcompress/extractreport.xml", 520, 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.skin).toStdString());
        SkinProbe window(c.skin);
        window.Create(nullptr, L"probe", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, c.width, c.height);
        window.Widget()->move(20, 20);
        window.ShowWindow(true);
        QWidget* titleBar = window.PaintManager().FindControl(L"title_bar");
        ASSERT_NE(titleBar, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return window.Widget()->isVisible(); }));
        const QPoint start = window.Widget()->pos();
        DragTitleBar(titleBar, QPoint(5, titleBar->height() / 2), QPoint(60, 40));
        EXPECT_EQ(window.Widget()->pos(), start + QPoint(60, 40));
        window.Close(2);
    }
}

}  // namespace
