#include "tests/support/guitest.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dui/paintmanager.h"
#include "platform/text/characterlocale.h"
#include "tests/support/dialoganswers.h"
#include "tests/support/testsupport.h"

namespace PelkTest {

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::yield();
    }
    return true;
}

void WhenIdle(std::function<void()> action) {
    QTimer::singleShot(0, qApp, std::move(action));
}

QWidget* Find(QWidget* root, const QString& name) {
    return root ? root->findChild<QWidget*>(name) : nullptr;
}

}  // namespace PelkTest

// Read by the leak checker of sanitized builds (unused otherwise): the font library keeps what the
// toolkit's font database asked of it until the process ends, which is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// The main of every window test binary.
int main(int argc, char** argv) {
    PelkTest::ScopedEnvironmentVariable platform("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Platform::UseUtf8CharacterLocale();  // as the program does after its toolkit
    CPaintManagerUI::SetResourcePath(PelkTest::BinaryFolder() / "skin");
    CPaintManagerUI::Initialize(application);
    PelkTest::MessageBoxRecorder guard;  // its destructor installs the failing answerer
    (void)guard;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
