// The dialogs keep their sizes whatever paths they show: long texts are elided by measured width.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <functional>

#include <gtest/gtest.h>

#include "dialogs/compressiondialog.h"
#include "dialogs/extractdialog.h"
#include "dialogs/quickextractprogressdialog.h"
#include "dialogs/quickzipprogressdialog.h"
#include "platform/dui/elidedtext.h"
#include "platform/text/utf.h"
#include "tests/support/dialoganswers.h"
#include "tests/support/guitest.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;

// A folder path of about 200 Chinese characters below `root` (each name stays under the
// file-system's 255-byte limit).
std::filesystem::path LongChinesePath(const std::filesystem::path& root) {
    std::filesystem::path path = root;
    const std::wstring part =
        L"非常长的中文文件夹名称用来检查窗口宽度是否保持不变以及路径是否按照实际宽度省略显示";
    for (int i = 0; i < 5; ++i)
        path /= Platform::PathFromWide(part.substr(0, 40) + std::to_wstring(i));
    return path;
}

// What a dialog looked like while it was up.
struct Look {
    int width = 0;
    int height = 0;
    bool inside = false;  // the whole frame lies on the screen
    QString shown;        // the path's label as painted
    QString whole;        // ... and its whole text
    int labelRoom = 0;    // the label's width
    int shownWidth = 0;   // the painted text's measured width
};

Look LookAt(QWidget* window, const char* label) {
    Look look;
    look.width = window->width();
    look.height = window->height();
    look.inside = window->screen()->availableGeometry().contains(window->frameGeometry());
    if (auto* elided = dynamic_cast<Dui::ElidedLabel*>(Find(window, QString::fromLatin1(label)))) {
        look.shown = elided->ShownText();
        look.whole = elided->text();
        look.labelRoom = elided->contentsRect().width();
        look.shownWidth = elided->fontMetrics().horizontalAdvance(look.shown);
    }
    return look;
}

void ExpectKeptSize(const Look& look, int width, int height, const std::wstring& path) {
    CDPI dpi;
    EXPECT_EQ(look.width, dpi.Scale(width));
    EXPECT_EQ(look.height, dpi.Scale(height));
    EXPECT_TRUE(look.inside) << "the dialog stays on the screen";
    EXPECT_TRUE(look.whole.contains(QString::fromStdWString(path))) << "the label holds the whole path";
    EXPECT_NE(look.shown, look.whole) << "the path is elided";
    EXPECT_TRUE(look.shown.contains(QChar(0x2026)));
    EXPECT_LE(look.shownWidth, look.labelRoom) << "the shown text fits its label";
    EXPECT_TRUE(look.shown.endsWith(look.whole.right(1))) << "the end of the path stays visible";
}

class DialogSizeTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(longFolder); }

    TempDir dir;
    std::filesystem::path longFolder = LongChinesePath(dir.Path());
};

// The save folder was cut to 50 characters, which for Chinese text is wider than the dialog: it
// grew to 905 pixels instead of 520.
TEST_F(DialogSizeTest, CompressionDialogKeepsItsWidthWithALongChineseFolder) {
    CompressionDialog dialog(PelkArchive::CompressionOptions{}, L"归档", longFolder);
    dialog.Create(nullptr, L"您将创建一个压缩文件", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 520, 430);
    dialog.CenterWindow();
    Look look;
    WhenIdle([&] {
        look = LookAt(dialog.Widget(), "save_path");
        ClickButton(dialog.Widget(), "cancel");
    });
    dialog.ShowModal();
    ExpectKeptSize(look, 520, 430, Platform::WideFromPath(longFolder));
}

TEST_F(DialogSizeTest, ExtractionDialogKeepsItsWidthWithALongChineseDestination) {
    ExtractDialog dialog(longFolder / Platform::PathFromWide(L"照片"));
    dialog.Create(nullptr, L"解压文件", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 520, 190);
    dialog.CenterWindow();
    int width = 0;
    QString text;
    WhenIdle([&] {
        width = dialog.Widget()->width();
        text = qobject_cast<QLineEdit*>(Find(dialog.Widget(), "destination"))->text();
        ClickButton(dialog.Widget(), "cancel");
    });
    dialog.ShowModal();
    EXPECT_EQ(width, CDPI().Scale(520));
    EXPECT_EQ(text.toStdWString(), Platform::WideFromPath(longFolder / Platform::PathFromWide(L"照片")));
}

// The quick windows show their destination (and the title) while they work; here they end at
// once on a missing source, and the failure box is where they are looked at.
struct QuickCase {
    const char* name;
    std::function<std::unique_ptr<QuickProgressDialog>(const std::filesystem::path& folder)> make;
};

// The destination was cut to 62 characters: quick extraction grew to 829 pixels instead of 530.
TEST_F(DialogSizeTest, QuickProgressWindowsKeepTheirWidthWithLongChinesePaths) {
    const QuickCase cases[] = {
        {"quick extraction",
         [](const std::filesystem::path& folder) {
             return std::make_unique<QuickExtractProgressDialog>(
                 folder / Platform::PathFromWide(L"不存在的压缩包.7z"),
                 folder / Platform::PathFromWide(L"解压目标"));
         }},
        {"quick compression",
         [](const std::filesystem::path& folder) {
             return std::make_unique<QuickZipProgressDialog>(
                 std::vector<std::filesystem::path>{folder / Platform::PathFromWide(L"不存在")},
                 folder / Platform::PathFromWide(L"压缩包.zip"), PelkArchive::CompressionOptions{});
         }},
    };
    for (const QuickCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = c.make(longFolder);
        dialog->Create(nullptr, L"正在处理 - Pelk压缩", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 530, 230);
        dialog->CenterWindow();
        Look look;
        {
            MessageBoxRecorder restore;  // puts the failing answerer back when it goes
            SetMessageBoxAnswerer([&](const MessageBoxRecord&) {
                QApplication::processEvents();  // the labels lay out before they are measured
                look = LookAt(dialog->Widget(), "destination");
                return IDOK;
            });
            dialog->ShowModal();
        }
        ExpectKeptSize(look, 530, 230, Platform::WideFromPath(longFolder));
    }
}

}  // namespace
