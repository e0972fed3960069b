// The uninstaller's window: its pages, the progress it shows, when it may be closed, and a whole
// interactive uninstall through it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <clocale>

#include "tests/support/guitest.h"
#include "tests/support/httptestserver.h"
#include "tests/uninstaller/uninstallworld.h"
#include "uninstaller/pelkuninstalldlg.h"
#include "uninstaller/uninstallersettings.h"

namespace {

// The sequence the button starts, replaced so the window can be driven step by step.
void StartNothing(PelkUnInstallDlg&) {}

// The window is built with StartNothing, so the button switches pages without doing any uninstall
// work, and the tests feed progress and the finish code by hand.
class UninstallWindow : public testing::Test {
protected:
    void SetUp() override {
        window_.CreateCentered();
        window_.ShowWindow(true);
        // Events are pumped until the widget exists and is visible, so each test begins with the
        // first page on screen.
        ASSERT_TRUE(PelkTest::PumpUntil([&] { return root() && root()->isVisible(); }));
    }
    // Widget() becomes nullptr once the window has closed, as the closing tests wait for, so
    // root() is only used while the window is open.
    QWidget* root() const { return window_.Widget(); }
    // Controls are found by object name anywhere below the root; an unknown name gives nullptr.
    QWidget* Control(const char* name) const {
        return root()->findChild<QWidget*>(QString::fromLatin1(name));
    }
    void Click(const char* name) { qobject_cast<QPushButton*>(Control(name))->click(); }
    QString Percentage() const { return qobject_cast<QLabel*>(Control("page2_textprocess"))->text(); }
    int Bar() const { return qobject_cast<QProgressBar*>(Control("page2_progress"))->value(); }

    // The path is only displayed, on the first page; StartNothing never touches it.
    PelkUnInstallDlg window_{"/opt/PelkCompress", &StartNothing};
};

TEST_F(UninstallWindow, ShowsTheConfirmationFirstAndItsSevenControls) {
    EXPECT_EQ(root()->size(), QSize(640, 400));
    EXPECT_EQ(root()->windowTitle(), QString::fromUtf8("Pelk压缩卸载程序"));
    EXPECT_EQ(root()->objectName(), "PELK_UI_UNINSTALL_FRAME");
    for (const char* name :
         {"closebtn", "cancel", "btnUnInstall", "page1", "page2", "page2_progress", "page2_textprocess"})
        EXPECT_NE(Control(name), nullptr) << name;
    EXPECT_TRUE(Control("page1")->isVisible());
    EXPECT_FALSE(Control("page2")->isVisible());
}

TEST_F(UninstallWindow, TheButtonSwitchesPagesAndLocksTheWindowWhileRunning) {
    Click("btnUnInstall");
    // Started() turns true on the click even though StartNothing does nothing.
    EXPECT_TRUE(window_.Started());
    EXPECT_FALSE(Control("page1")->isVisible());
    EXPECT_TRUE(Control("page2")->isVisible());
    EXPECT_FALSE(Control("closebtn")->isEnabled());
    // The window manager's close and Escape are refused while the sequence runs.
    root()->close();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(root(), &escape);
    QApplication::processEvents();
    // A refused close leaves the widget in place, so Widget() is still non-null here.
    ASSERT_NE(window_.Widget(), nullptr);
    EXPECT_TRUE(root()->isVisible());
    EXPECT_FALSE(window_.Finished());

    // Code 1 is the finish code the interactive sequence reports. After it, the window closes
    // itself.
    window_.ReportFinished(1);
    EXPECT_TRUE(PelkTest::PumpUntil([&] { return window_.Widget() == nullptr; }));
    EXPECT_TRUE(window_.Finished()) << "the self-delete may follow";
}

TEST(UninstallWindowFolder, ShowsAChineseInstallFolderWhateverTheCharacterLocale) {
    // Started without LANG the C library's locale cannot convert the name; the window must not fail.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    PelkUnInstallDlg window("/home/用户/.local/opt/PelkCompress", &StartNothing);
    window.CreateCentered();
    window.ShowWindow(true);
    PelkTest::PumpUntil([&] { return window.Widget()->isVisible(); });
    // The locale is restored once the window is shown and before the checks, so a failing check
    // does not leave the process in the C locale.
    std::setlocale(LC_ALL, previous.c_str());
    const auto* location = window.Widget()->findChild<QLabel*>("page1_location");
    ASSERT_NE(location, nullptr);
    EXPECT_TRUE(location->text().contains(QString::fromUtf8("用户"))) << location->text().toStdString();
    window.Close(2);
}

// The values in reported are fed to ReportProgress in order. shown is what the label, the bar and
// ShownProgress must all show afterwards.
struct ProgressCase {
    const char* name;
    std::vector<int> reported;
    int shown;
};

class UninstallProgress : public UninstallWindow, public testing::WithParamInterface<ProgressCase> {};

// The shown value is the highest reported so far, clamped to 0..100: {12, -5} shows 12, {150}
// shows 100 and {-5} shows 0.
TEST_P(UninstallProgress, NeverGoesBackwardsAndStaysWithinRange) {
    Click("btnUnInstall");
    for (int value : GetParam().reported)
        window_.ReportProgress(value);
    // Delivers posted events so that the label and bar reflect every report before they are read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Percentage(), QString::number(GetParam().shown) + "%");
    EXPECT_EQ(Bar(), GetParam().shown);
    EXPECT_EQ(window_.ShownProgress(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Uninstaller, UninstallProgress,
                         testing::Values(ProgressCase{"AboveRange", {150}, 100},
                                         ProgressCase{"BelowRange", {-5}, 0},
                                         ProgressCase{"BelowAfterHigher", {12, -5}, 12},
                                         ProgressCase{"LowerAfterHigher", {42, 37}, 42},
                                         ProgressCase{"Rising", {1, 2, 49, 50}, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty button name, tested by its first character, selects the window manager's close instead
// of a click.
struct CloseCase {
    const char* name;
    const char* button;  // empty: the window manager's close
};

class ClosingOnTheFirstPage : public UninstallWindow, public testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingOnTheFirstPage, EndsWithoutStarting) {
    if (*GetParam().button) {
        Click(GetParam().button);
    } else {
        root()->close();
    }
    // Each way of closing on the first page destroys the window without starting or finishing the
    // sequence.
    EXPECT_TRUE(PelkTest::PumpUntil([&] { return window_.Widget() == nullptr; }));
    EXPECT_FALSE(window_.Started());
    EXPECT_FALSE(window_.Finished());
}

INSTANTIATE_TEST_SUITE_P(Uninstaller, ClosingOnTheFirstPage,
                         testing::Values(CloseCase{"Cancel", "cancel"}, CloseCase{"CloseButton", "closebtn"},
                                         CloseCase{"WindowManager", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the real sequence, not StartNothing, against an installed world, with reports going to a
// local server. The pump waits up to 30 seconds for the window to close itself.
TEST(UninstallWindowRun, RunsTheWholeInteractiveUninstallAndReportsIt) {
    PelkTest::TempDir root;
    PelkTest::UninstallWorld world(root.Path());
    world.Install();
    PelkTest::NoProxyEnvironment noProxy;
    PelkTest::HttpTestServer server;
    server.Answer("/api/v1/addreport", 200, "{}");
    auto settings = PelkUninstaller::BuildSettings();
    settings.reportHost = "127.0.0.1";
    settings.reportPort = server.port();
    settings.pauseScale = 0;
    settings.systemctl = world.RecordingSystemctl();
    settings.updateDesktopDatabase.clear();
    PelkUninstaller::ReplaceUninstallerSettings(settings);

    PelkUnInstallDlg window(world.installFolder());
    window.CreateCentered();
    window.ShowWindow(true);
    ASSERT_TRUE(PelkTest::PumpUntil([&] { return window.Widget() && window.Widget()->isVisible(); }));
    qobject_cast<QPushButton*>(window.Widget()->findChild<QWidget*>("btnUnInstall"))->click();
    EXPECT_TRUE(PelkTest::PumpUntil([&] { return window.Widget() == nullptr; }, std::chrono::seconds(30)));
    // The built settings are put back before the checks, as the fixture's TearDown does for the
    // other tests.
    PelkUninstaller::ReplaceUninstallerSettings(PelkUninstaller::BuildSettings());

    EXPECT_TRUE(window.Finished());
    EXPECT_EQ(window.ShownProgress(), 100);
    EXPECT_EQ(server.Requests().size(), 1u) << "the interactive uninstall reports once";
    EXPECT_FALSE(std::filesystem::exists(world.world().applicationEntry()));
    // The uninstall entry's DisplayName reads as empty once the entry has been removed from the
    // user's hive.
    EXPECT_EQ(world.world().UserValue(PelkTest::kUninstallKey, "DisplayName"), "");
    // Unlike the silent run, the folder still exists after the window closes.
    EXPECT_TRUE(std::filesystem::exists(world.installFolder())) << "left to the self-delete after the window";
}

}  // namespace
