#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/dui/windowimplbase.h"
#include "tests/support/guitest.h"

namespace {

// What a window's close handler saw: how often it ran, and whether the window was still shown then.
struct CloseRecord {
    int closes = 0;
    bool shownAtClose = false;
};

// A window without a skin whose close handler reports to a record that outlives it.
class ClosingWindow : public WindowImplBase {
public:
    explicit ClosingWindow(CloseRecord* record) : record_(record) {}

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/none.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressClosingProbe"; }
    void OnClose() override {
        ++record_->closes;
        record_->shownAtClose = Widget() && Widget()->isVisible();
        Close(1);  // a handler that closes again must not run itself twice
    }

private:
    CloseRecord* record_;
};

struct CloseCase {
    const char* name;
    std::function<void(ClosingWindow&)> close;
};

// Close used to hide and destroy the window without running its close handler, so a window closed
// by a button or by code (not by the window manager) never saved what its handler saves.
TEST(WindowClose, EveryWayOfClosingRunsTheCloseHandlerExactlyOnce) {
    const CloseCase cases[] = {
        {"Close", [](ClosingWindow& window) { window.Close(1); }},
        {"closebtn",
         [](ClosingWindow& window) {
             TNotifyUI click{L"click", L"closebtn", nullptr};
             window.Notify(click);
         }},
        {"window manager", [](ClosingWindow& window) { window.Widget()->close(); }},
        {"Escape", [](ClosingWindow& window) { qobject_cast<QDialog*>(window.Widget())->reject(); }},
    };
    for (const CloseCase& how : cases) {
        SCOPED_TRACE(how.name);
        CloseRecord record;
        ClosingWindow window(&record);
        window.Create(nullptr, L"probe", WS_POPUP, 0, 0, 0, 100, 100);
        window.ShowWindow(true);
        how.close(window);
        EXPECT_EQ(window.Widget(), nullptr) << "closed";
        window.Close(2);  // a second close of a closed window does nothing
        EXPECT_EQ(record.closes, 1);
        EXPECT_TRUE(record.shownAtClose) << "the handler sees the window as the user left it";
    }
}

TEST(WindowClose, AModalWindowRunsItsHandlerOnceAndReturnsTheResult) {
    CloseRecord record;
    ClosingWindow window(&record);
    window.Create(nullptr, L"probe", WS_POPUP, 0, 0, 0, 100, 100);
    PelkTest::WhenIdle([&] { window.Close(7); });
    EXPECT_EQ(window.ShowModal(), 7u);
    EXPECT_EQ(record.closes, 1);
}

// A progress window that would only flash for a job done at once is shown after a delay: closing it
// before then must leave it unseen, and a job that runs on must still get its window.
TEST(WindowClose, AModalWindowShownAfterADelayAppearsOnlyWhileStillOpen) {
    CloseRecord quick;
    ClosingWindow done(&quick);
    done.Create(nullptr, L"probe", WS_POPUP, 0, 0, 0, 100, 100);
    PelkTest::WhenIdle([&] { done.Close(3); });
    EXPECT_EQ(done.ShowModal(60000), 3u);
    EXPECT_FALSE(quick.shownAtClose) << "closed before its delay, never shown";

    CloseRecord slow;
    ClosingWindow running(&slow);
    running.Create(nullptr, L"probe", WS_POPUP, 0, 0, 0, 100, 100);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (running.Widget() && running.Widget()->isVisible()) running.Close(4);
    });
    poll.start(5);
    EXPECT_EQ(running.ShowModal(20), 4u);
    EXPECT_TRUE(slow.shownAtClose);
}

TEST(WindowClose, AWindowDestroyedWithoutClosingNeverRunsItsHandler) {
    CloseRecord record;
    {
        auto window = std::make_unique<ClosingWindow>(&record);
        window->Create(nullptr, L"probe", WS_POPUP, 0, 0, 0, 100, 100);
        window->ShowWindow(true);
    }
    EXPECT_EQ(record.closes, 0);

    auto closed = std::make_unique<ClosingWindow>(&record);
    closed->Create(nullptr, L"probe", WS_POPUP, 0, 0, 0, 100, 100);
    closed->ShowWindow(true);
    QWidget* widget = closed->Widget();
    closed->Close(1);
    closed.reset();
    widget->close();  // the widget outlives its window until its deferred deletion
    EXPECT_EQ(record.closes, 1);
}

}  // namespace
