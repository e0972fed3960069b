/*
 * Runs the quick compression and quick extraction progress dialogs end to end on real files.
 * RunZip and RunExtract build the dialog, optionally queue a script that acts on its widget once
 * the modal loop runs, and return ShowModal's code. That code is 1 on success and 2 on failure,
 * cancel or a dismissed prompt in these tests. Outcomes are checked afterwards on disk and through
 * the message boxes MessageBoxRecorder catches. The extraction report window is answered by
 * WindowAnswerer, and password prompts are answered by AnswerPasswordPrompts. The 7zz tool builds
 * the test archives and reads back the zip.
 */
#include <QLabel>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "dialogs/extractreportdialog.h"
#include "dialogs/quickextractprogressdialog.h"
#include "dialogs/quickzipprogressdialog.h"
#include "platform/dui/dpi.h"
#include "tests/support/dialoganswers.h"
#include "tests/support/fixtures.h"
#include "tests/support/guitest.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;

UINT RunZip(const std::vector<std::filesystem::path>& sources, const std::filesystem::path& output,
            std::function<void(QWidget*)> whileUp = nullptr) {
    QuickZipProgressDialog dialog(sources, output, PelkArchive::CompressionOptions{});
    dialog.Create(nullptr, L"正在压缩 - Pelk压缩", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 530, 230);
    // The lambda captures the local dialog by reference, which holds because ShowModal runs it
    // before this function returns.
    if (whileUp) WhenIdle([&] { whileUp(dialog.Widget()); });
    return dialog.ShowModal();
}

UINT RunExtract(const std::filesystem::path& archive, const std::filesystem::path& destination,
                std::function<void(QWidget*)> whileUp = nullptr) {
    QuickExtractProgressDialog dialog(archive, destination);
    dialog.Create(nullptr, L"正在解压 - Pelk压缩", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 530, 230);
    if (whileUp) WhenIdle([&] { whileUp(dialog.Widget()); });
    return dialog.ShowModal();
}

// The zip is written inside src, so it is removed before the trees are compared. Otherwise src
// would hold one file that the peer's extraction cannot have.
TEST(QuickZip, ArchivesFilesAndFoldersThePeerReadsBack) {
    TempDir dir;
    MakeSampleTree(dir / "src");
    ASSERT_EQ(RunZip({dir / "src/docs", dir / "src/top.bin"}, dir / "src/src.zip"), 1u);
    RunOrFail({"7zz", "x", "-bd", "-o" + (dir / "peer").string(), (dir / "src/src.zip").string()});
    std::filesystem::remove(dir / "src/src.zip");
    EXPECT_EQ(FileTree(dir / "peer"), FileTree(dir / "src"));
}

TEST(QuickZip, AMissingSourceIsReportedAndNothingWritten) {
    TempDir dir;
    WriteFile(dir / "a.txt", "a");
    MessageBoxRecorder boxes;
    // One existing source and one missing one make the whole run fail. The result is code 2,
    // exactly one box, and no output file left behind.
    EXPECT_EQ(RunZip({dir / "a.txt", dir / "missing.txt"}, dir / "out.zip"), 2u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"选择的文件或文件夹不存在。");
    EXPECT_EQ(boxes.Boxes()[0].caption, L"压缩失败");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.zip"));
}

TEST(QuickZip, CancelClosesAtOnceAndLeavesNoHalfArchive) {
    TempDir dir;
    // 30,000,000 bytes keep the worker busy long enough for the queued cancel to arrive while it
    // is still compressing.
    WriteFile(dir / "big.bin", RandomBytes(30'000'000, 8));
    EXPECT_EQ(RunZip({dir / "big.bin"}, dir / "big.zip", PressButton("cancel")), 2u);
    // The dialog object is gone: its worker was joined and the temporary output removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(QuickExtract, ExtractsSkipsExistingFilesAndReportsBrokenArchives) {
    TempDir dir;
    MakeSampleTree(dir / "src");
    Make7zz(dir / "src", "../a.7z", {"docs", "top.bin"});
    // This old top.bin clashes with the archive's top.bin, which is what produces the one report.
    WriteFile(dir / "out/top.bin", "kept");
    {
        // The block limits the answerer to this run. It presses ok on each report window and
        // counts them.
        WindowAnswerer reports(QStringLiteral("PelkCompressExtractReportDialog"), PressButton("ok"));
        ASSERT_EQ(RunExtract(dir / "a.7z", dir / "out"), 1u);
        EXPECT_EQ(reports.Count(), 1) << "the file kept is reported";
    }
    EXPECT_EQ(ReadFile(dir / "out/top.bin"), "kept") << "existing files are skipped";
    EXPECT_EQ(ReadFile(dir / "out/docs/子目录/文件.txt"), "中文内容\n");

    WriteFile(dir / "broken.7z", RandomBytes(5000, 4));
    MessageBoxRecorder boxes;
    // Random bytes under a .7z name fail to open. The box text ends with the archive's path after
    // a newline, and the detail carries the engine's own message.
    EXPECT_EQ(RunExtract(dir / "broken.7z", dir / "out2"), 2u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"解压失败");
    EXPECT_EQ(boxes.Boxes()[0].text,
              L"这不是受支持的压缩包，或压缩包已损坏。\n" + (dir / "broken.7z").wstring());
    EXPECT_EQ(boxes.Boxes()[0].detail, L"File is not a supported archive");
    // A nonexistent archive gets a different sentence. back() is used because the recorder still
    // holds the broken archive's box.
    EXPECT_EQ(RunExtract(dir / "none.7z", dir / "out3"), 2u);
    EXPECT_EQ(boxes.Boxes().back().text, L"选择的压缩包不存在。");
}

// Returns the label's text only while it is visible within the window. A hidden or absent label
// gives an empty string, so an expectation against empty also covers a hidden line.
QString LabelText(QWidget* window, const char* name) {
    auto* label = qobject_cast<QLabel*>(Find(window, QString::fromLatin1(name)));
    return label && label->isVisibleTo(window) ? label->text() : QString();
}

// Files kept, links skipped, damaged items and an unsafe path ended without a word about what was
// left out, or with a box naming the one item it stopped at: one summary window says it all, in
// place of the box, and only when there is something to say.
TEST(QuickExtract, ASummaryOnlyWhenSomethingWasLeftOutOrItStopped) {
    TempDir dir;
    MakeZipOfEveryOutcome(dir / "every.zip");
    WriteFile(dir / "out/kept.txt", "old");
    std::vector<std::filesystem::path> opened;
    // Replacing the folder opener makes open_folder record the folder instead of opening it. An
    // empty opener is set back after the run.
    ExtractReportDialog::SetFolderOpener(
        [&](const std::filesystem::path& folder) { opened.push_back(folder); });
    MessageBoxRecorder boxes;
    QString counts, stop, details;
    // The answerer copies the three texts, checks that the window is 520 by 420 scaled for DPI,
    // then presses open_folder and ok.
    WindowAnswerer reports(QStringLiteral("PelkCompressExtractReportDialog"), [&](QWidget* window) {
        counts = LabelText(window, "counts");
        stop = LabelText(window, "stop");
        if (auto* list = qobject_cast<QTextBrowser*>(Find(window, QStringLiteral("details"))))
            details = list->toPlainText();
        CDPI dpi;
        EXPECT_EQ(window->size(), QSize(dpi.Scale(520), dpi.Scale(420)));
        ClickButton(window, "open_folder");
        ClickButton(window, "ok");
    });
    // The code is 2 because extraction stopped at the unsafe path, yet the summary window takes
    // the place of the error box.
    EXPECT_EQ(RunExtract(dir / "every.zip", dir / "out"), 2u);
    ExtractReportDialog::SetFolderOpener({});
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_TRUE(boxes.Boxes().empty()) << "the summary replaces the error box";
    EXPECT_EQ(counts,
              QStringLiteral("已写入 2 个文件 · 已存在而保留 1 个 · 链接已跳过 1 个 · 数据错误 1 个"));
    EXPECT_EQ(stop, QStringLiteral("不安全路径已阻止：../escape.txt"));
    // Each fragment must appear somewhere in the details text. The failure message prints the
    // fragment and the whole text.
    for (const char* line :
         {"已存在而保留（1）\nkept.txt\n", "链接已跳过（1）\nlink\n", "数据错误（1）\ndamaged.txt",
          "项目：../escape.txt\n", "Blocked unsafe archive path: ../escape.txt"})
        EXPECT_TRUE(details.contains(QString::fromUtf8(line))) << line << " in\n" << details.toStdString();
    EXPECT_EQ(opened, std::vector<std::filesystem::path>{dir / "out"});

    WriteFile(dir / "src/a.txt", "a");
    Make7zz(dir / "src", "../clean.7z", {"a.txt"});
    EXPECT_EQ(RunExtract(dir / "clean.7z", dir / "clean"), 1u);
    WriteFile(dir / "broken.7z", RandomBytes(5000, 4));
    EXPECT_EQ(RunExtract(dir / "broken.7z", dir / "broken"), 2u);
    // The clean archive returns 1 and the broken one returns 2 with a box. Neither raises the
    // report count above the 1 from the first run.
    EXPECT_EQ(reports.Count(), 1) << "neither a clean extraction nor an archive that did not open has one";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"解压失败");
}

// A set with a volume missing was called damaged or incomplete: the box names the volume.
TEST(QuickExtract, AMissingVolumeIsNamed) {
    TempDir dir;
    WriteFile(dir / "big.bin", RandomBytes(5000, 3));
    // With -v1500b and -mx0, 5,000 stored bytes plus the archive's headers are split into
    // 1,500-byte volumes, giving the four volumes the expected text counts. Removing .003 then
    // leaves a gap in the middle.
    Make7zz(dir.Path(), "photos.7z", {"big.bin"}, {"-v1500b", "-mx0"});
    std::filesystem::remove(dir / "photos.7z.003");
    MessageBoxRecorder boxes;
    // Extraction is started from the second volume, and the box still names the missing third one
    // and the set's total.
    EXPECT_EQ(RunExtract(dir / "photos.7z.002", dir / "out"), 2u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              L"缺少分卷：photos.7z.003（共 4 个分卷）\n" + (dir / "photos.7z.002").wstring());
}

// Cancelling closes the window while the worker may still be inside the archive handler: the
// archive it reads stays open until the worker has ended (the sanitizer build saw it freed first).
TEST(QuickExtract, CancelClosesAtOnceAndTheWorkerEndsBeforeItsArchiveCloses) {
    TempDir dir;
    WriteFile(dir / "src/big.bin", RandomBytes(30'000'000, 9));
    // Fast compression (-mx1) on 30 MB leaves a 7z the worker is still reading when the cancel
    // from PressButton arrives.
    Make7zz(dir / "src", "../big.7z", {"big.bin"}, {"-mx1"});
    EXPECT_EQ(RunExtract(dir / "big.7z", dir / "out", PressButton("cancel")), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir / "out/big.bin")) << "no partial file is left";
}

TEST(QuickExtract, AsksForThePasswordOnce) {
    TempDir dir;
    WriteFile(dir / "src/secret.txt", "secret");
    // With -mhe=on the names are encrypted too, so the password is needed before anything can be
    // listed. data.7z encrypts only the contents. Both must prompt exactly once.
    Make7zz(dir / "src", "../names.7z", {"secret.txt"}, {"-pGood", "-mhe=on"});
    Make7zz(dir / "src", "../data.7z", {"secret.txt"}, {"-pGood"});
    for (const char* archive : {"names.7z", "data.7z"}) {
        SCOPED_TRACE(archive);
        int prompts = 0;
        AnswerPasswordPrompts(QStringLiteral("Good"), &prompts);
        const auto destination = dir / (std::string("out-") + archive);
        EXPECT_EQ(RunExtract(dir / archive, destination), 1u);
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(ReadFile(destination / "secret.txt"), "secret");
    }
    int prompts = 0;
    // An empty answer dismisses the prompt. The run must then return 2.
    AnswerPasswordPrompts(QString(), &prompts);
    EXPECT_EQ(RunExtract(dir / "names.7z", dir / "dismissed"), 2u) << "a dismissed prompt ends quietly";
}

// The quick mode opens a RAR set from any member and extracts it through the second decoder; an
// encrypted RAR ends with the window's own sentence after one password question.
TEST(QuickExtract, ExtractsARarSetAndRefusesAnEncryptedRar) {
    TempDir dir;
    // Copies the eight parts of a RAR5 volume set under shorter names, then opens the set from its
    // fifth part.
    for (int part = 1; part <= 8; ++part) {
        const std::string name = "test_read_format_rar5_multiarchive.part0" + std::to_string(part) + ".rar";
        std::filesystem::copy_file(TestDataFolder() / "rar" / name,
                                   dir / ("set.part0" + std::to_string(part) + ".rar"));
    }
    ASSERT_EQ(RunExtract(dir / "set.part05.rar", dir / "out"), 1u);
    size_t files = 0;
    for (const auto& [path, content] : FileTree(dir / "out"))
        files += content.size() == 144608 || content.size() == 365672;
    EXPECT_EQ(files, 2u);

    std::filesystem::copy_file(TestDataFolder() / "rar/test_read_format_rar_encryption_data.rar",
                               dir / "enc.rar");
    int prompts = 0;
    // Even with the password supplied after the single prompt, the encrypted RAR ends with code 2
    // and this window's own sentence. No files are written: the destination is absent or empty.
    AnswerPasswordPrompts(QStringLiteral("12345678"), &prompts);
    MessageBoxRecorder boxes;
    EXPECT_EQ(RunExtract(dir / "enc.rar", dir / "enc"), 2u);
    EXPECT_EQ(prompts, 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"解压失败");
    EXPECT_EQ(boxes.Boxes()[0].text,
              L"此压缩包已加密，本程序无法解压其中的加密文件。\n" + (dir / "enc.rar").wstring());
    EXPECT_TRUE(!std::filesystem::exists(dir / "enc") || std::filesystem::is_empty(dir / "enc"));
}

}  // namespace
