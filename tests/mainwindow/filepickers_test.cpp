/*
 * Checks the file pickers. SuggestedArchiveName derives a new archive's name from its sources and
 * format. ChooseArchiveToCreate shows a toolkit-drawn save picker with that name and reports the
 * format chosen in it, while ChooseFolder returns the chosen folder or an empty string. Each test
 * registers a callback with AnswerWhenShown before the blocking call; it runs when the picker
 * named kFilePickerObjectName appears, records what the picker shows, and then accepts or rejects
 * it so the call returns.
 */
#include "mainwindow/filepickers.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeView>

#include <gtest/gtest.h>

#include "dialogs/filepicker.h"
#include "platform/dui/dpi.h"
#include "tests/support/dialoganswers.h"
#include "tests/support/guitest.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;
using PelkArchive::ArchiveFormat;

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The save picker after a drop suggested no name: it suggests the quick ZIP command's name.
TEST(SuggestedArchiveName, FollowsTheQuickZipNameInTheFormatShown) {
    TempDir dir;
    WriteFile(dir / "相册/a.jpg", "a");
    WriteFile(dir / "相册/b.jpg", "b");
    // A folder named folder.zip makes the plain suggestion equal to the source itself, which
    // selects the _compressed name.
    std::filesystem::create_directories(dir / "folder.zip");
    const struct {
        const char* name;
        std::vector<std::filesystem::path> sources;
        ArchiveFormat format;
        const char* suggested;
    } rows[] = {
        {"one file", {dir / "相册/a.jpg"}, ArchiveFormat::Zip, "a.zip"},
        {"one file as 7z", {dir / "相册/a.jpg"}, ArchiveFormat::SevenZip, "a.7z"},
        {"one folder", {dir / "相册"}, ArchiveFormat::SevenZip, "相册.7z"},
        {"several files: their folder",
         {dir / "相册/a.jpg", dir / "相册/b.jpg"},
         ArchiveFormat::Zip,
         "相册.zip"},
        {"the name would be the source itself",
         {dir / "folder.zip"},
         ArchiveFormat::Zip,
         "folder_compressed.zip"},
    };
    for (const auto& row : rows) {
        // Names the failing row in the failure output.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SuggestedArchiveName(row.sources, row.format), QString::fromUtf8(row.suggested));
    }
}

// The toolkit's picker wrote sizes, dates and types in English ("1.5 KiB", "15 Dec 2026",
// "Folder") whatever the interface language: the picker speaks Chinese, suggests the name, and a
// format chosen in it changes the suggested extension.
TEST(ArchivePicker, SpeaksChineseSuggestsTheNameAndFollowsTheFormat) {
    TempDir dir;
    // 1536 bytes are 1.5 times 1024, so the size column must read 1.5 KB.
    WriteFile(dir / "shown/旧.zip", std::string(1536, 'x'));
    std::filesystem::create_directories(dir / "shown/子目录");
    WriteFile(dir / "dropped/报告.txt", "r");
    CDPI dpi;
    QString suggested, sizeText, folderType, dateText, header, afterSwitch;
    bool native = true;
    // The callback runs while ChooseArchiveToCreate blocks below; an ASSERT in it only leaves the
    // callback.
    AnswerWhenShown(kFilePickerObjectName, [&](QWidget* widget) {
        auto* picker = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(picker, nullptr);
        native = !picker->testOption(QFileDialog::DontUseNativeDialog);
        auto* name = qobject_cast<QLineEdit*>(Find(picker, QStringLiteral("fileNameEdit")));
        ASSERT_NE(name, nullptr);
        suggested = name->text();
        auto* list = picker->findChild<QTreeView*>();
        ASSERT_NE(list, nullptr);
        QAbstractItemModel* model = list->model();
        // Looks for a name in column 0 of the shown folder and returns its row, or -1.
        const auto row = [&](const QString& text) {
            const QModelIndex root = list->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r) {
                if (model->index(r, 0, root).data().toString() == text) return r;
            }
            return -1;
        };
        // The picker lists its folder after it appears, so events are pumped until both entries
        // are there. Otherwise the rows are reported and the picker is rejected, so the call below
        // still returns.
        const bool listed = PumpUntil(
            [&] { return row(QStringLiteral("旧.zip")) >= 0 && row(QStringLiteral("子目录")) >= 0; });
        if (!listed) {
            for (int r = 0; r < model->rowCount(list->rootIndex()); ++r)
                ADD_FAILURE() << model->index(r, 0, list->rootIndex()).data().toString().toStdString();
            ADD_FAILURE() << "root " << list->rootIndex().data().toString().toStdString() << " dir "
                          << picker->directory().path().toStdString();
            QMetaObject::invokeMethod(picker, "reject");
            return;
        }
        const QModelIndex root = list->rootIndex();
        // Columns 1, 2 and 3 hold size, type and date.
        sizeText = model->index(row(QStringLiteral("旧.zip")), 1, root).data().toString();
        dateText = model->index(row(QStringLiteral("旧.zip")), 3, root).data().toString();
        folderType = model->index(row(QStringLiteral("子目录")), 2, root).data().toString();
        header = model->headerData(3, Qt::Horizontal).toString();
        picker->selectNameFilter(QStringLiteral("7z 压缩包 (*.7z)"));
        // The signal is emitted explicitly, as a user's choice of filter would emit it, so the
        // picker changes the suggested extension.
        emit picker->filterSelected(QStringLiteral("7z 压缩包 (*.7z)"));
        afterSwitch = name->text();
        QMetaObject::invokeMethod(picker, "accept");
    });
    // The format is an in-out argument: it starts as ZIP and must come back as 7z after the switch
    // in the picker.
    ArchiveFormat format = ArchiveFormat::Zip;
    const auto chosen =
        ChooseArchiveToCreate(nullptr, Q(dir / "shown"), dpi, {dir / "dropped/报告.txt"}, format);
    EXPECT_FALSE(native) << "drawn by the toolkit under the program's style sheet";
    EXPECT_EQ(suggested, QStringLiteral("报告.zip"));
    EXPECT_EQ(sizeText, QStringLiteral("1.5 KB"));
    EXPECT_EQ(folderType, QStringLiteral("文件夹"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$")).match(dateText).hasMatch())
        << dateText.toStdString();
    EXPECT_EQ(header, QStringLiteral("修改日期"));
    EXPECT_EQ(afterSwitch, QStringLiteral("报告.7z"));
    ASSERT_TRUE(chosen.has_value());
    // The chosen file sits in the folder shown and has the extension of the format switched to.
    EXPECT_EQ(*chosen, dir / "shown/报告.7z");
    EXPECT_EQ(format, ArchiveFormat::SevenZip);
}

// The folder pickers of the dialogs are the same picker: they return the folder chosen and
// nothing when cancelled.
TEST(FolderPicker, ReturnsTheChosenFolderOrNothing) {
    TempDir dir;
    std::filesystem::create_directories(dir / "目标");
    CDPI dpi;
    QString title;
    AnswerWhenShown(kFilePickerObjectName, [&](QWidget* widget) {
        auto* picker = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(picker, nullptr);
        title = picker->windowTitle();
        // Selecting the folder and accepting makes ChooseFolder return it.
        picker->selectFile(Q(dir / "目标"));
        QMetaObject::invokeMethod(picker, "accept");
    });
    EXPECT_EQ(ChooseFolder(nullptr, QStringLiteral("选择解压目录"), Q(dir.Path()), dpi), Q(dir / "目标"));
    EXPECT_EQ(title, QStringLiteral("选择解压目录"));
    // Rejecting the picker must make ChooseFolder return an empty string.
    AnswerWhenShown(kFilePickerObjectName, [](QWidget* picker) { qobject_cast<QDialog*>(picker)->reject(); });
    EXPECT_TRUE(ChooseFolder(nullptr, QStringLiteral("选择保存目录"), Q(dir.Path()), dpi).isEmpty());
}

}  // namespace
