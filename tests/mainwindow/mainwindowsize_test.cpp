// The main window keeps the size it was given: long folder paths and the task panel never widen it,
// it opens at its first size whatever was saved, and it saves no size larger than the screen.
#include <QApplication>
#include <QScreen>
#include <QTreeView>

#include <gtest/gtest.h>

#include "mainwindow/mainwindow.h"
#include "platform/dui/elidedtext.h"
#include "platform/text/utf.h"
#include "tests/support/fixtures.h"
#include "tests/support/guitest.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;

QString Q(const std::filesystem::path& path) {
    return QString::fromStdWString(Platform::WideFromPath(path));
}

// The first size, as the window layer gives it on this screen.
QSize FirstSize() {
    const CDPI dpi;
    return Dui::FitToScreen(QSize(dpi.Scale(976), dpi.Scale(640)), nullptr);
}

class MainWindowSizeTest : public ::testing::Test {
protected:
    MainWindow& Open() {
        window = std::make_unique<MainWindow>();
        window->CreateCentered();
        window->ShowWindow(true);
        PumpUntil([&] { return window->Location() != LocationKind::Computer; });
        return *window;
    }
    template <typename Control>
    Control* Find(const char* name) const {
        return dynamic_cast<Control*>(PelkTest::Find(window->Widget(), QString::fromLatin1(name)));
    }
    AppSettings CloseAndReadSettings() {
        window->Close(1);
        window.reset();
        return LoadSettings();
    }

    TempDir dir;
    // Declared before the window: the window saves its settings when it is destroyed.
    ScopedEnvironmentVariable localAppData{"LOCALAPPDATA", (dir / "settings").c_str()};
    std::unique_ptr<MainWindow> window;
};

// The title was never shortened: a 200-character Chinese path widened the window (976 to 1480
// pixels on a 1280-pixel screen), it stayed that wide after going back up, and saved that width.
TEST_F(MainWindowSizeTest, ALongChineseFolderPathNeitherWidensTheWindowNorIsSaved) {
    std::filesystem::path folder = dir.Path();
    for (int i = 0; i < 5; ++i)
        folder /= Platform::PathFromWide(
            L"非常长的中文文件夹名称用来检查主窗口的宽度是否保持不变以及标题是否省略" + std::to_wstring(i));
    std::filesystem::create_directories(folder);
    MainWindow& main = Open();
    const QSize opened = main.Widget()->size();
    ASSERT_EQ(opened, FirstSize());
    main.NavigateToFolder(Q(folder));
    QApplication::processEvents();
    EXPECT_EQ(main.Widget()->size(), opened);
    EXPECT_LE(main.Widget()->minimumSizeHint().width(), opened.width());
    auto* title = Find<Dui::ElidedLabel>("title_text");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->text().startsWith(Q(folder))) << "the title holds the whole path";
    EXPECT_TRUE(title->IsElided());
    EXPECT_TRUE(title->ShownText().endsWith(QStringLiteral(" - Pelk压缩"))) << "elided in the middle";
    auto* address = Find<Dui::ElidedLineEdit>("address");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text(), Q(folder));
    EXPECT_NE(address->ShownText(), address->text());
    for (auto* control : {static_cast<QWidget*>(Find<QWidget>("close")), Find<QWidget>("maximize"),
                          Find<QWidget>("view_mode"), Find<QWidget>("search_button")}) {
        ASSERT_NE(control, nullptr);
        const QRect place(control->mapTo(main.Widget(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(main.Widget()->rect().contains(place))
            << control->objectName().toStdString() << " stays inside";
    }
    main.GoUp();
    QApplication::processEvents();
    EXPECT_EQ(main.Widget()->size(), opened);
    const AppSettings saved = CloseAndReadSettings();
    EXPECT_EQ(saved.windowWidth, opened.width());
}

// Any task widened a narrow window to 832 pixels for good: the task panel's text had a fixed
// 320-pixel width and its progress bar a 220-pixel minimum.
TEST_F(MainWindowSizeTest, TheTaskPanelFitsAWindowAtItsMinimumWidth) {
    MainWindow& main = Open();
    main.Widget()->resize(main.Widget()->minimumSizeHint().width(), main.Widget()->height());
    QApplication::processEvents();
    const int narrow = main.Widget()->width();
    EXPECT_LT(narrow, 832);
    const QString item = QStringLiteral("正在测试的文件/").repeated(20) + QStringLiteral("最后一个文件.txt");
    main.SetTaskUi(true, item);
    QApplication::processEvents();
    EXPECT_EQ(main.Widget()->width(), narrow);
    EXPECT_LE(main.Widget()->minimumSizeHint().width(), narrow);
    auto* text = Find<Dui::ElidedLabel>("task_text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), item);
    EXPECT_TRUE(text->IsElided());
    EXPECT_TRUE(text->ShownText().endsWith(QStringLiteral("文件.txt")))
        << text->ShownText().toStdString() << " in " << text->width() << " of " << narrow;
    auto* panel = Find<QWidget>("task_panel");
    EXPECT_LE(panel->mapTo(main.Widget(), QPoint(panel->width(), 0)).x(), narrow) << "the panel lies inside";
    main.SetTaskUi(false, {});
    QApplication::processEvents();
    EXPECT_EQ(main.Widget()->width(), narrow);
}

// At the minimum width the columns kept 220 + 90 + 150 + 170 pixels and the date was cut off.
TEST_F(MainWindowSizeTest, AllColumnsStayInSightAtTheMinimumWidth) {
    MainWindow& main = Open();
    main.Widget()->resize(main.Widget()->minimumSizeHint().width(), main.Widget()->height());
    QApplication::processEvents();
    auto* details = Find<QTreeView>("fileListDetails");
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(details->isVisible());
    int total = 0;
    for (int column = 0; column < 4; ++column)
        total += details->columnWidth(column);
    EXPECT_LE(total, details->viewport()->width());
    EXPECT_GE(details->columnWidth(0), 220) << "the name keeps its minimum";
    const QString date = QStringLiteral("2026-12-15 15:49");
    EXPECT_GT(details->columnWidth(3), details->fontMetrics().horizontalAdvance(date)) << "a date fits";
}

// The window opened at the saved size, and a damaged saved width of 5000000000 was read as
// 705032704.
TEST_F(MainWindowSizeTest, OpensAtItsFirstSizeWhateverWasSaved) {
    const auto file = dir / "settings/PelkCompress/settings.json";
    for (const char* saved : {"{\"windowWidth\": 1200, \"windowHeight\": 900}", "{\"windowWidth\": 300}",
                              "{\"windowWidth\": 5000000000, \"windowHeight\": 5000000000}"}) {
        SCOPED_TRACE(saved);
        WriteFile(file, saved);
        Open();
        EXPECT_EQ(window->Widget()->size(), FirstSize());
        window->Close(1);
        window.reset();
    }
}

TEST_F(MainWindowSizeTest, NeverSavesASizeLargerThanTheScreen) {
    MainWindow& main = Open();
    main.Widget()->resize(20000, 20000);
    QApplication::processEvents();
    const AppSettings saved = CloseAndReadSettings();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(saved.windowWidth, screen.width());
    EXPECT_LE(saved.windowHeight, screen.height());
    EXPECT_GT(saved.windowWidth, 0);
}

}  // namespace
