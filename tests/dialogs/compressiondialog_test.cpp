/*
 * Tests volume-size parsing and the compression dialog. The fixture builds a CompressionDialog in
 * its TempDir and runs the test's actions from an idle callback once the dialog is up. ShowModal
 * returns 1 when OK closes it and 2 when it ends by cancel, including when a rejected OK left it
 * open for the fixture to cancel. MessageBoxRecorder records every box and supplies the answer.
 */
#include "dialogs/compressiondialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "dialogs/volumesize.h"
#include "tests/support/dialoganswers.h"
#include "tests/support/guitest.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;
using PelkArchive::ArchiveFormat;
using PelkArchive::EncryptionMethod;

TEST(VolumeSize, ParsesWhatUsersType) {
    const struct {
        const char* text;
        // Nullopt means the text is refused, and 0 means no splitting. A bare 0, 不分卷 and empty
        // text all give 0, while 0MB and 0.0 are refused. A bare number means MB, unit case does
        // not matter, and 1.5 GB is 1610612736 bytes.
        std::optional<std::uint64_t> bytes;
    } rows[] = {
        {"200 MB", 200ULL << 20},
        {"1.5 GB", 1610612736ULL},
        {"512 KB", 512ULL << 10},
        {"200", 200ULL << 20},
        {"2 gib", 2ULL << 30},
        {"100b", 100},
        {"0", 0},
        {"不分卷", 0},
        {"", 0},
        {"0MB", std::nullopt},
        {"0.0", std::nullopt},
        {"-5", std::nullopt},
        {"abc", std::nullopt},
        {"5 XB", std::nullopt},
        {"1.5.1", std::nullopt},
        {"1e30 GB", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ParseVolumeSize(QString::fromUtf8(row.text)), row.bytes) << row.text;
    // Round trip: FormatVolumeSize's text parses back to the same byte count, even for sizes that
    // are not whole megabytes, such as 1536 and 1000.
    for (std::uint64_t bytes : {0ULL, 1610612736ULL, 3ULL << 30, 700ULL << 20, 1536ULL, 1000ULL})
        EXPECT_EQ(ParseVolumeSize(FormatVolumeSize(bytes)), bytes) << FormatVolumeSize(bytes).toStdString();
    // 1.5 GB is written as whole megabytes, 1536 MB, not as a fraction.
    EXPECT_EQ(FormatVolumeSize(1610612736ULL), QStringLiteral("1536 MB"));
}

class CompressionDialogTest : public ::testing::Test {
protected:
    // Runs the dialog; `act` operates it once it is up (it must end with a click that closes it, or
    // the test clicks "cancel" afterwards).
    UINT Run(const std::function<void(QWidget*)>& act, ArchiveFormat format = ArchiveFormat::SevenZip) {
        PelkArchive::CompressionOptions options;
        options.format = format;
        // The dialog starts from 7z options, the base name report and the TempDir as the target
        // folder, which is why the name field first reads report.7z.
        dialog = std::make_unique<CompressionDialog>(options, L"report", dir.Path());
        dialog->SetSources(sources);
        dialog->Create(nullptr, L"您将创建一个压缩文件", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 520, 430);
        QWidget* widget = dialog->Widget();
        // The callback runs once ShowModal's loop is going. A non-null Widget() afterwards means
        // act did not close the dialog, so cancel is clicked to end ShowModal.
        WhenIdle([this, widget, act] {
            act(widget);
            if (dialog->Widget()) ClickButton(widget, "cancel");
        });
        return dialog->ShowModal();
    }
    static void Choose(QWidget* widget, const char* combo, int index) {
        qobject_cast<QComboBox*>(Find(widget, QString::fromLatin1(combo)))->setCurrentIndex(index);
    }
    static QString Text(QWidget* widget, const char* edit) {
        return qobject_cast<QLineEdit*>(Find(widget, QString::fromLatin1(edit)))->text();
    }

    TempDir dir;
    std::vector<std::filesystem::path> sources;
    std::unique_ptr<CompressionDialog> dialog;
};

TEST_F(CompressionDialogTest, TheFormatRuleRenamesAndGuardsEncryptedNames) {
    Run([](QWidget* widget) {
        EXPECT_EQ(Text(widget, "filename"), QStringLiteral("report.7z"));
        EXPECT_EQ(Text(widget, "volume_input"), QStringLiteral("不分卷"));
        auto* names = qobject_cast<QAbstractButton*>(Find(widget, "encrypt_names"));
        // Switching to zip changes the extension and both disables and unchecks name encryption;
        // returning to 7z enables it again.
        names->setChecked(true);
        Choose(widget, "format", 1);
        EXPECT_EQ(Text(widget, "filename"), QStringLiteral("report.zip"));
        EXPECT_FALSE(names->isEnabled());
        EXPECT_FALSE(names->isChecked());
        // A typed name is rewritten on the next format change, so notes.txt becomes notes.7z.
        TypeInto(widget, "filename", QStringLiteral("notes.txt"));
        Choose(widget, "format", 0);
        EXPECT_EQ(Text(widget, "filename"), QStringLiteral("notes.7z"));
        EXPECT_TRUE(names->isEnabled());
    });
}

TEST_F(CompressionDialogTest, CommitPicksTheExtensionAndTheOptions) {
    const struct {
        const char* typed;
        int format;
        // An extension matching the chosen format is kept in its typed case. Another format's
        // extension is replaced, so report.ZIP under 7z becomes report.7z. An unknown suffix stays
        // and gets the extension added, so backup.2024 becomes backup.2024.7z.
        const char* file;
    } rows[] = {{"report.ZIP", 1, "report.ZIP"},
                {"report.ZIP", 0, "report.7z"},
                {"backup.2024", 0, "backup.2024.7z"}};
    for (const auto& row : rows) {
        EXPECT_EQ(Run([&](QWidget* widget) {
                      Choose(widget, "format", row.format);
                      TypeInto(widget, "filename", QString::fromUtf8(row.typed));
                      ClickButton(widget, "ok");
                  }),
                  1u)
            << row.typed;
        EXPECT_EQ(dialog->OutputPath(), dir / row.file) << row.typed;
    }
    // With zip chosen, profile_small commits level 9, encryption index 1 commits ZipCrypto, and
    // 1.5 GB becomes 1610612736 bytes.
    ASSERT_EQ(Run([](QWidget* widget) {
                  Choose(widget, "format", 1);
                  ClickButton(widget, "profile_small");
                  ClickButton(widget, "add_password");
                  Choose(widget, "encryption", 1);
                  TypeInto(widget, "password", QStringLiteral("pw"));
                  TypeInto(widget, "volume_input", QStringLiteral("1.5 GB"));
                  ClickButton(widget, "ok");
              }),
              1u);
    EXPECT_EQ(dialog->Options().format, ArchiveFormat::Zip);
    EXPECT_EQ(dialog->Options().level, 9);
    EXPECT_EQ(dialog->Options().encryption, EncryptionMethod::ZipCrypto);
    EXPECT_EQ(dialog->Options().password, L"pw");
    EXPECT_EQ(dialog->Options().volumeSize, 1610612736u);
    // Encryption chosen with no password typed commits as no encryption.
    ASSERT_EQ(Run([](QWidget* widget) {
                  ClickButton(widget, "add_password");
                  Choose(widget, "encryption", 1);
                  ClickButton(widget, "ok");
              }),
              1u);
    EXPECT_EQ(dialog->Options().encryption, EncryptionMethod::None) << "no password, no encryption";
}

TEST_F(CompressionDialogTest, BadVolumeSizesAndExistingTargetsKeepItOpen) {
    // Every box is answered No, so the overwrite question keeps the dialog open.
    MessageBoxRecorder boxes(IDNO);
    // An unparsable size shows one box and leaves the dialog open until the fixture cancels it,
    // hence 2.
    EXPECT_EQ(Run([](QWidget* widget) {
                  TypeInto(widget, "volume_input", QStringLiteral("5 XB"));
                  ClickButton(widget, "ok");
              }),
              2u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"分卷大小格式不正确");

    std::filesystem::create_directories(dir / "report.7z");  // a folder is a target that exists too
    EXPECT_EQ(Run([](QWidget* widget) { ClickButton(widget, "ok"); }), 2u) << "No keeps the dialog open";
    EXPECT_EQ(boxes.Boxes().back().text, L"目标压缩包已存在，是否覆盖？");
    // After Yes, the existing report.7z folder is accepted as the output.
    boxes.SetAnswer(IDYES);
    EXPECT_EQ(Run([](QWidget* widget) { ClickButton(widget, "ok"); }), 1u);
    EXPECT_EQ(dialog->OutputPath(), dir / "report.7z");
}

// Fault: a volume size that cuts the sources into more than 999 volumes was accepted, and the
// job then wrote a set that cannot be opened.
TEST_F(CompressionDialogTest, AVolumeSizeTooSmallForTheSourcesKeepsItOpen) {
    // Sources total 6,000 bytes across a nested folder and a loose file, so the volume count has
    // to include both.
    WriteFile(dir / "src/a.bin", std::string(3000, 'x'));
    WriteFile(dir / "src/deep/b.bin", std::string(2000, 'x'));
    WriteFile(dir / "c.bin", std::string(1000, 'x'));
    sources = {dir / "src", dir / "c.bin"};
    MessageBoxRecorder boxes;
    EXPECT_EQ(Run([](QWidget* widget) {
                  TypeInto(widget, "volume_input", QStringLiteral("6b"));  // 6,000 bytes: 1,000 volumes
                  ClickButton(widget, "ok");
              }),
              2u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"Pelk压缩");
    EXPECT_EQ(boxes.Boxes()[0].text,
              L"分卷大小太小：所选文件需要分成超过 999 个分卷。\n请输入更大的分卷大小，或输入 0 不分卷。");
    EXPECT_EQ(Run([](QWidget* widget) {
                  TypeInto(widget, "volume_input", QStringLiteral("7b"));  // 858 volumes
                  ClickButton(widget, "ok");
              }),
              1u);
    EXPECT_EQ(dialog->Options().volumeSize, 7u);
    // A size that fits commits without a new box.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

}  // namespace
