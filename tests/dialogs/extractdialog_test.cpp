/*
 * Tests NearestExistingFolder and the ExtractDialog's checks on the destination it returns.
 * RunDialog queues a script before ShowModal. The script reads the free-space label, checks that
 * the proposal comes up selected, optionally replaces it, and presses ok. If the widget still
 * exists after that, ok was refused, so the script presses cancel. A refused destination therefore
 * shows up as result 2 plus a message box caught by the recorder. The recorder is kept across all
 * three runs of one test.
 */
#include "dialogs/extractdialog.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "tests/support/dialoganswers.h"
#include "tests/support/guitest.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;

// A missing subpath walks up to the nearest existing folder. An existing folder is returned
// unchanged, and an empty path gives an empty path.
TEST(NearestExistingFolder, WalksUpToAFolder) {
    TempDir dir;
    WriteFile(dir / "in/file.txt", "x");
    EXPECT_EQ(NearestExistingFolder(dir / "in/photos/2024"), dir / "in");
    EXPECT_EQ(NearestExistingFolder(dir / "in/file.txt"), dir / "in") << "a file starts from its parent";
    EXPECT_EQ(NearestExistingFolder(dir / "in"), dir / "in");
    EXPECT_EQ(NearestExistingFolder(""), std::filesystem::path());
    EXPECT_EQ(NearestExistingFolder("/no-such-top/x"), std::filesystem::path("/")) << "ends at the root";
}

struct DialogRun {
    UINT result;
    std::filesystem::path destination;
    QString freeSpace;
};

// Types `typed` into the destination box (unless null) and clicks OK, once the dialog is up.
DialogRun RunDialog(const std::filesystem::path& proposal, const char* typed) {
    ExtractDialog dialog(proposal);
    dialog.Create(nullptr, L"解压文件", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 520, 190);
    DialogRun run{};
    WhenIdle([&] {
        QWidget* widget = dialog.Widget();
        run.freeSpace = qobject_cast<QLabel*>(Find(widget, "free_space"))->text();
        auto* edit = qobject_cast<QLineEdit*>(Find(widget, "destination"));
        // The whole proposal must be selected, so that typing replaces it instead of appending to
        // it.
        EXPECT_EQ(edit->selectedText().toStdString(), proposal.string()) << "proposed and selected";
        if (typed) edit->setText(QString::fromUtf8(typed));
        ClickButton(widget, "ok");
        // When ok was accepted the dialog is gone and this is skipped. Otherwise cancel ends the
        // modal loop, so the run returns 2 instead of waiting forever.
        if (dialog.Widget()) ClickButton(widget, "cancel");
    });
    run.result = dialog.ShowModal();
    run.destination = dialog.Destination();
    return run;
}

// "photos" does not exist yet but is accepted, and its free space comes from the existing folder
// above it. A path naming a file and an empty text are each refused with their own warning.
// Because the boxes accumulate, back() is the newest one.
TEST(ExtractDialog, AcceptsNewFoldersAndRefusesFilesAndEmptyText) {
    TempDir dir;
    WriteFile(dir / "a-file", "x");
    const auto proposal = dir / "photos";
    MessageBoxRecorder boxes;
    const DialogRun accepted = RunDialog(proposal, nullptr);
    EXPECT_EQ(accepted.result, 1u);
    EXPECT_EQ(accepted.destination, proposal);
    EXPECT_TRUE(accepted.freeSpace.startsWith(QStringLiteral("剩余:"))) << accepted.freeSpace.toStdString();
    EXPECT_NE(accepted.freeSpace, QStringLiteral("剩余: --"))
        << "the free space of the existing folder above";
    EXPECT_TRUE(boxes.Boxes().empty());

    const DialogRun file = RunDialog(proposal, (dir / "a-file").c_str());
    EXPECT_EQ(file.result, 2u) << "stays open after the warning (then cancelled)";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"目标路径不是文件夹，请选择其他位置。");

    const DialogRun empty = RunDialog(proposal, "");
    EXPECT_EQ(empty.result, 2u);
    EXPECT_EQ(boxes.Boxes().back().text, L"请输入解压目标路径。");
    EXPECT_EQ(boxes.Boxes().back().caption, L"Pelk压缩");
}

}  // namespace
