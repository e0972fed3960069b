/*
 * Checks how windows take messages from other threads and how message boxes are shown and
 * answered. Posted payloads are passed as unique pointers, and each is freed whether its window
 * handles it, drops it on close or refuses it. A blocking send gives an optional result that is
 * empty once the window is gone. Windows without a skin record what reaches HandleCustomMessage
 * and Notify, and a recorder stands in for message boxes except where the real box is inspected.
 */
#include "platform/dui/windowmessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>
#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dui/messagebox.h"
#include "platform/dui/windowimplbase.h"
#include "tests/support/dialoganswers.h"
#include "tests/support/guitest.h"

namespace {

constexpr UINT kProgress = WM_APP + 1;
constexpr UINT kQuestion = WM_APP + 2;

// Each payload bumps the shared counter when destroyed, so tests can count frees however the
// message ends.
struct Counted : MessagePayload {
    explicit Counted(int value, std::atomic<int>* freed) : value(value), freed(freed) {}
    ~Counted() override { ++*freed; }
    int value;
    std::atomic<int>* freed;
};

// A window without a skin that records the messages it handles.
class ProbeWindow : public WindowImplBase {
public:
    std::vector<int> received;
    std::vector<std::wstring> notifications;

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/none.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressProbe"; }
    // Marks every message handled; progress messages record their payload value, and questions are
    // answered with wParam doubled, so 21 gives 42 and 5 gives 10.
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override {
        handled = 1;
        if (message == kProgress) received.push_back(PayloadOf<Counted>(lParam)->value);
        return message == kQuestion ? static_cast<LRESULT>(wParam) * 2 : 0;
    }
    void Notify(TNotifyUI& msg) override { notifications.push_back(msg.sType); }
};

TEST(WindowMessages, PostedMessagesReachALiveWindowAndDieWithAGoneOne) {
    std::atomic<int> freed = 0;
    ProbeWindow window;
    const HWND handle = window.Create(nullptr, L"probe", WS_POPUP, 0, 0, 0, 100, 100);
    ASSERT_TRUE(IsWindow(handle));
    std::thread worker([&] {
        for (int i = 1; i <= 3; ++i)
            PostMessageW(handle, kProgress, 0, std::make_unique<Counted>(i, &freed));
    });
    worker.join();
    // Posted messages arrive only while the GUI thread pumps events, so the test pumps until all
    // three have been handled.
    ASSERT_TRUE(PelkTest::PumpUntil([&] { return window.received.size() == 3; }));
    EXPECT_EQ(window.received, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(freed, 3) << "each payload is freed after its handler ran";

    EXPECT_TRUE(PostMessageW(handle, kProgress, 0, std::make_unique<Counted>(4, &freed)));
    window.Close(1);  // the queued message is dropped with the window
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(PostMessageW(handle, kProgress, 0, std::make_unique<Counted>(5, &freed)));
    // Payload 4, dropped with the window, and payload 5, refused by the post, take the count from
    // 3 to 5, while received stays at three.
    ASSERT_TRUE(PelkTest::PumpUntil([&] { return freed == 5; }));
    EXPECT_EQ(window.received.size(), 3u);
}

TEST(WindowMessages, ABlockingSendIsAnsweredOrFailsWithoutHanging) {
    ProbeWindow window;
    const HWND handle = window.Create(nullptr, L"probe", WS_POPUP, 0, 0, 0, 100, 100);
    // A send from another thread waits for the window's thread to handle it, so the main thread
    // has to pump or the future never becomes ready.
    auto answered = std::async(std::launch::async, [&] { return SendMessageW(handle, kQuestion, 21); });
    ASSERT_TRUE(PelkTest::PumpUntil(
        [&] { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(answered.get(), std::optional<LRESULT>(42));
    EXPECT_EQ(SendMessageW(handle, kQuestion, 5), std::optional<LRESULT>(10)) << "same thread: direct";

    std::promise<void> posted;
    // The promise makes sure the progress message is queued before the send, so Close runs before
    // either one is handled and the send gives nullopt instead of hanging.
    auto pending = std::async(std::launch::async, [&] {
        std::atomic<int> unused = 0;
        PostMessageW(handle, kProgress, 0, std::make_unique<Counted>(0, &unused));
        posted.set_value();
        return SendMessageW(handle, kQuestion, 1);
    });
    posted.get_future().wait();
    window.Close(2);  // goes away before the send is handled
    ASSERT_TRUE(PelkTest::PumpUntil(
        [&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(pending.get(), std::nullopt);
    EXPECT_EQ(SendMessageW(handle, kQuestion, 1), std::nullopt);
}

// Showing, hiding and showing again still yields a single windowinit; reading a control that does
// not exist gives an empty string, and setting its text must not crash.
TEST(WindowMessages, WindowInitIsNotifiedOnceAndAMissingSkinIsNoCrash) {
    ProbeWindow window;
    window.Create(nullptr, L"probe", WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 100);
    window.ShowWindow(true);
    window.ShowWindow(false);
    window.ShowWindow(true);
    ASSERT_TRUE(PelkTest::PumpUntil([&] { return !window.notifications.empty(); }));
    EXPECT_EQ(window.notifications, std::vector<std::wstring>{L"windowinit"});
    EXPECT_EQ(window.ControlText(L"missing"), L"");
    window.SetControlText(L"missing", L"ignored");
}

TEST(MessageBox, IsRecordedAndAnswered) {
    // Every box gets IDNO as its answer, and its caption, text and type are kept for checking
    // instead of being shown.
    PelkTest::MessageBoxRecorder boxes(IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"覆盖文件？", L"解压冲突", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"解压冲突");
    EXPECT_EQ(boxes.Boxes()[0].text, L"覆盖文件？");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
}

// The real box shows the detail under the text and the check box, and reports what was ticked;
// texts that look like markup are shown as they are.
TEST(MessageBox, ShowsItsDetailAndCheckBoxAndReportsTheTick) {
    // With no answerer the real QMessageBox opens; the idle callback inspects it as the active
    // modal widget, ticks its check box and clicks the button labelled 否.
    SetMessageBoxAnswerer({});
    QString shownText, shownDetail, shownCheck;
    PelkTest::WhenIdle([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        shownDetail = box->informativeText();
        auto* detail = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        ASSERT_NE(box->checkBox(), nullptr);
        shownCheck = box->checkBox()->text();
        box->checkBox()->setChecked(true);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("否")) button->click();
        }
    });
    MessageBoxRecord record;
    // The <b> markup must come back as written, because the text and detail labels both use plain
    // text format.
    record.text = L"文件已存在：\n<b>a.txt</b>";
    record.caption = L"解压冲突";
    record.type = MB_YESNOCANCEL | MB_ICONQUESTION;
    record.detail = L"Cannot write output: /x";
    record.checkLabel = L"对其余冲突执行相同操作";
    EXPECT_EQ(ShowMessageBox(record), IDNO);
    EXPECT_TRUE(record.checked);
    EXPECT_EQ(shownText, QStringLiteral("文件已存在：\n<b>a.txt</b>"));
    EXPECT_EQ(shownDetail, QStringLiteral("Cannot write output: /x"));
    EXPECT_EQ(shownCheck, QStringLiteral("对其余冲突执行相同操作"));
    PelkTest::MessageBoxRecorder restore;  // its destructor makes any later box fail the test again
}

}  // namespace
