#include "mainwindow/mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "dialogs/taskmessages.h"
#include "engine/newarchiveformat.h"
#include "mainwindow/locationpopup.h"
#include "mainwindow/openingprogress.h"
#include "platform/dui/elidedtext.h"
#include "tests/support/dialoganswers.h"
#include "tests/support/fixtures.h"
#include "tests/support/guitest.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir / "files/b.txt", "b");
        WriteFile(dir / "files/A.txt", "a");
        WriteFile(dir / "files/photo.jpg", "jpg");
        std::filesystem::create_directories(dir / "files/z");
    }
    MainWindow& Open() {
        window = std::make_unique<MainWindow>();
        window->Create(nullptr, L"Pelk压缩", WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 976, 640);
        window->ShowWindow(true);
        PumpUntil([&] { return window->Location() != LocationKind::Computer; });
        return *window;
    }
    std::vector<QString> Names() const {
        std::vector<QString> names;
        for (const auto& row : window->VisibleRows())
            names.push_back(row.name);
        return names;
    }
    QString Text(const char* control) const {
        QWidget* widget = Find(window->Widget(), QString::fromLatin1(control));
        if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
        return {};
    }
    void Click(const char* control) {
        auto* button = qobject_cast<QAbstractButton*>(Find(window->Widget(), QString::fromLatin1(control)));
        ASSERT_NE(button, nullptr) << control;
        button->click();
    }
    bool Enabled(const char* control) const {
        return Find(window->Widget(), QString::fromLatin1(control))->isEnabled();
    }
    void SelectRow(int row) {
        window->ActiveView()->selectionModel()->select(
            window->ActiveView()->model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    std::filesystem::path MakeArchive(const char* name, const std::wstring& password = L"",
                                      bool encryptNames = true) {
        PelkArchive::CompressionOptions options;
        options.format =
            PelkArchive::NewArchiveFormatFromName(name).value_or(PelkArchive::ArchiveFormat::SevenZip);
        options.password = password;
        options.encryptHeaders = !password.empty() && encryptNames;
        WriteFile(dir / "tree/docs/img/p.png", "png");
        WriteFile(dir / "tree/docs/readme.txt", "readme");
        const auto archive = dir / name;
        const auto error = LoadedEngine().Create(archive, {dir / "tree/docs"}, options, {}, {});
        EXPECT_TRUE(error.Ok()) << Describe(error);
        return archive;
    }

    TempDir dir;
    // Declared before the window: the window saves its settings when it is destroyed.
    ScopedEnvironmentVariable localAppData{"LOCALAPPDATA", (dir / "settings").c_str()};
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, ListsAFolderInOrderWithStatusAndFilter) {
    MainWindow& main = Open();
    main.NavigateToFolder(Q(dir / "files"));
    EXPECT_EQ(main.Location(), LocationKind::Folder);
    EXPECT_EQ(Names(), (std::vector<QString>{"z", "A.txt", "b.txt", "photo.jpg"}));
    EXPECT_EQ(Text("address"), Q(dir / "files"));
    EXPECT_EQ(Text("status"), QStringLiteral("您正在浏览文件夹 · 4 个项目"));

    auto* search = qobject_cast<QLineEdit*>(Find(main.Widget(), "search"));
    search->setText(QStringLiteral("TXT"));
    EXPECT_EQ(Names().size(), 4u) << "typing alone does not filter";
    Click("search_button");
    EXPECT_EQ(Names(), (std::vector<QString>{"A.txt", "b.txt"}));
    EXPECT_EQ(Text("status"), QStringLiteral("您正在浏览文件夹 · 2 个项目 (2/4)"));
    search->clear();
    EXPECT_EQ(Names().size(), 4u) << "clearing the box shows every row again";
}

TEST_F(MainWindowTest, UpActivationAndUnopenableFolders) {
    MainWindow& main = Open();
    main.NavigateToFolder(Q(dir / "files"));
    main.ActivateItem(0);
    EXPECT_EQ(main.CurrentFolder(), Q(dir / "files/z"));
    Click("up");
    EXPECT_EQ(main.CurrentFolder(), Q(dir / "files"));

    MessageBoxRecorder boxes;
    main.NavigateToFolder(Q(dir / "missing"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"无法打开该文件夹。");
    EXPECT_EQ(boxes.Boxes()[0].caption, L"Pelk压缩");
    EXPECT_EQ(main.CurrentFolder(), Q(dir / "files")) << "the previous listing stays";

    main.NavigateToFolder("/");
    Click("up");
    EXPECT_EQ(main.Location(), LocationKind::Computer);
    EXPECT_EQ(Names().front(), QStringLiteral("..(上级目录)"));
    EXPECT_TRUE(Text("status").endsWith(QStringLiteral(" 个位置"))) << Text("status").toStdString();
    main.ActivateItem(0);
    Click("up");
    EXPECT_EQ(main.Location(), LocationKind::Computer) << "nothing above the drive list";
}

TEST_F(MainWindowTest, ViewModesCycleAndAreStored) {
    WriteFile(dir / "settings/PelkCompress/settings.json", "{\"listViewMode\": 7}");
    MainWindow& main = Open();
    EXPECT_EQ(main.CurrentViewMode(), ViewMode::LargeIcons) << "7 is clamped to 2";
    Click("view_mode");
    EXPECT_EQ(main.CurrentViewMode(), ViewMode::Details);
    Click("view_mode");
    EXPECT_EQ(main.CurrentViewMode(), ViewMode::List);
    EXPECT_EQ(Find(main.Widget(), "view_mode")->toolTip(),
              QStringLiteral("查看方式：列表，点击切换为大图标"));
    window.reset();
    EXPECT_NE(ReadFile(dir / "settings/PelkCompress/settings.json").find("\"listViewMode\": 1"),
              std::string::npos);

    WriteFile(dir / "settings/PelkCompress/settings.json", "{\"listViewMode\": -1}");
    EXPECT_EQ(Open().CurrentViewMode(), ViewMode::Details);
}

TEST_F(MainWindowTest, BrowsesArchiveLevels) {
    const auto archive = MakeArchive("docs.7z");
    MainWindow& main = Open();
    main.OpenArchive(Q(archive), L"");
    ASSERT_EQ(main.Location(), LocationKind::Archive);
    EXPECT_EQ(Text("address"), QStringLiteral("docs.7z\\"));
    EXPECT_EQ(Names(), std::vector<QString>{"docs"});
    EXPECT_EQ(Text("status"), QStringLiteral("您正在浏览压缩包 · 1 个项目"));
    EXPECT_TRUE(Enabled("test"));
    main.ActivateItem(0);
    EXPECT_EQ(main.InnerPrefix(), QStringLiteral("docs/"));
    EXPECT_EQ(Names(), (std::vector<QString>{"img", "readme.txt"}));
    EXPECT_EQ(Text("address"), QStringLiteral("docs.7z\\docs/"));
    SelectRow(0);
    const auto indices = main.SelectedArchiveIndices();
    EXPECT_EQ(indices.size(), 2u) << "the folder item img and the file below it";
    Click("up");
    EXPECT_EQ(main.InnerPrefix(), QString());
    Click("up");
    EXPECT_EQ(main.Location(), LocationKind::Folder);
    EXPECT_EQ(main.CurrentFolder(), Q(dir.Path()));
    EXPECT_EQ(main.Session(), nullptr);

    main.OpenArchive(Q(dir / "files"), L"");
    EXPECT_EQ(main.CurrentFolder(), Q(dir / "files")) << "a folder path is listed";
}

// An archive that takes long to open left the window unpainted, without progress and without a way
// out: past the delay (0 here) the task panel shows how far the listing has come, and its cancel
// button stops the opening, which leaves the window where it was without a message.
TEST_F(MainWindowTest, AnOpeningArchiveShowsProgressAndCanBeCancelled) {
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i)
        names.push_back("f" + std::to_string(i) + ".txt");
    MakeZipWithNames(dir / "many.zip", names);
    MainWindow& main = Open();
    main.NavigateToFolder(Q(dir / "files"));
    main.SetOpeningPanelDelay(0);
    MessageBoxRecorder boxes;

    bool panelShown = false;
    QString shownText;
    QTimer::singleShot(0, main.Widget(), [&] {  // runs inside the opening, when it first handles events
        panelShown = Find(main.Widget(), "task_panel")->isVisible();
        shownText = Text("task_text");
        Click("up");  // the window cannot be changed under the opening
        Click("cancel_task");
    });
    main.OpenArchive(Q(dir / "many.zip"), L"");
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(shownText.startsWith(QStringLiteral("正在打开 many.zip · "))) << shownText.toStdString();
    EXPECT_EQ(main.Location(), LocationKind::Folder);
    EXPECT_EQ(main.CurrentFolder(), Q(dir / "files"));
    EXPECT_EQ(main.Session(), nullptr);
    EXPECT_TRUE(boxes.Boxes().empty()) << "a cancelled opening is not an error";
    EXPECT_FALSE(Find(main.Widget(), "task_panel")->isVisible());
    EXPECT_TRUE(Enabled("add")) << "the toolbar is back";

    // Without a cancel the panel goes once the archive is listed.
    main.OpenArchive(Q(dir / "many.zip"), L"");
    ASSERT_EQ(main.Location(), LocationKind::Archive);
    EXPECT_EQ(main.VisibleRowCount(), 5000);
    EXPECT_FALSE(Find(main.Widget(), "task_panel")->isVisible());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(OpeningProgress, TextsAndPercentFollowTheReports) {
    PelkArchive::OpenProgress progress;
    EXPECT_EQ(OpeningProgress::Text("a.zip", progress), QStringLiteral("正在打开 a.zip · 正在读取目录"));
    EXPECT_EQ(OpeningProgress::Percent(progress), 0);
    progress.totalFiles = 1000000;
    progress.completedFiles = 250000;
    EXPECT_EQ(OpeningProgress::Text("a.zip", progress),
              QStringLiteral("正在打开 a.zip · 已读取 250,000 / 1,000,000 个项目"));
    EXPECT_EQ(OpeningProgress::Percent(progress), 12) << "reading the headers is the first half";
    progress.totalItems = 1000000;
    progress.listedItems = 500000;
    EXPECT_EQ(OpeningProgress::Text("a.zip", progress),
              QStringLiteral("正在打开 a.zip · 已列出 500,000 / 1,000,000 个项目"));
    EXPECT_EQ(OpeningProgress::Percent(progress), 75);
}

// A damaged archive opened as if it were sound: the status line says what the library found, and
// a long note is elided instead of widening the window.
TEST_F(MainWindowTest, StatusLineSaysWhenTheArchiveIsDamaged) {
    WriteFile(dir / "tree/a.txt", "a");
    RunOrFail({"tar", "cf", "../whole.tar", "a.txt"}, dir / "tree");
    WriteFile(dir / "cut.tar", ReadFile(dir / "whole.tar").substr(0, 1024));
    MainWindow& main = Open();
    main.NavigateToFolder(Q(dir.Path()));
    const int minimumWidth = main.Widget()->minimumSizeHint().width();
    main.OpenArchive(Q(dir / "cut.tar"), L"");
    ASSERT_EQ(main.Location(), LocationKind::Archive);
    const QString full =
        QStringLiteral("您正在浏览压缩包 · 1 个项目 · 压缩包已损坏：Unexpected end of archive");
    EXPECT_EQ(Text("status"), full);
    EXPECT_EQ(main.Widget()->minimumSizeHint().width(), minimumWidth) << "the note asks for no width";

    auto* status = dynamic_cast<Dui::ElidedLabel*>(Find(main.Widget(), "status"));
    ASSERT_NE(status, nullptr);
    status->resize(status->fontMetrics().horizontalAdvance(full) / 2, status->height());
    EXPECT_TRUE(status->ShownText().endsWith(QChar(0x2026)))
        << "elided to a narrow line: " << status->ShownText().toStdString();
    EXPECT_EQ(Text("status"), full) << "the line keeps the whole text";
    main.Widget()->resize(main.Widget()->width() + 10, main.Widget()->height());
    PumpUntil([&] { return status->ShownText() == full; });
    EXPECT_EQ(status->ShownText(), full) << "whole again when the line has room";

    main.NavigateToFolder(Q(dir.Path()));
    EXPECT_TRUE(Text("status").startsWith(QStringLiteral("您正在浏览文件夹")))
        << "the note goes with the archive";
    EXPECT_FALSE(Text("status").contains(QStringLiteral("损坏")));
}

TEST_F(MainWindowTest, AsksForThePasswordAndReportsAWrongOne) {
    const auto archive = MakeArchive("secret.7z", L"Good");
    MainWindow& main = Open();
    AnswerWhenShown("PelkCompressPasswordDialog", EnterPassword("Good"));
    main.OpenArchive(Q(archive), L"");
    ASSERT_EQ(main.Location(), LocationKind::Archive);
    EXPECT_EQ(Names(), std::vector<QString>{"docs"});

    main.NavigateToFolder(Q(dir / "files"));
    MessageBoxRecorder boxes;
    AnswerWhenShown("PelkCompressPasswordDialog", EnterPassword("Bad"));
    main.OpenArchive(Q(archive), L"");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"无法打开压缩包");
    EXPECT_EQ(boxes.Boxes()[0].text, L"密码错误，请检查后重试。\n" + archive.wstring());
    EXPECT_EQ(boxes.Boxes()[0].detail, L"Archive cannot be opened with this password");
    EXPECT_EQ(main.Location(), LocationKind::Folder) << "the previous location stays";
}

TEST_F(MainWindowTest, ToolbarFollowsLocationAndSelection) {
    MainWindow& main = Open();
    main.NavigateToFolder(Q(dir / "files"));
    EXPECT_TRUE(Enabled("add"));
    EXPECT_FALSE(Enabled("delete"));
    EXPECT_FALSE(Enabled("test"));
    SelectRow(1);
    EXPECT_TRUE(Enabled("delete"));
    EXPECT_FALSE(Enabled("extract"));
    // The list and icon views may select just the name cell: that still selects the row.
    Click("view_mode");
    ASSERT_EQ(main.CurrentViewMode(), ViewMode::List);
    main.ActiveView()->selectionModel()->clearSelection();
    EXPECT_FALSE(Enabled("delete"));
    main.ActiveView()->selectionModel()->select(main.ActiveView()->model()->index(2, 0),
                                                QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(main.SelectedRows(), std::vector<int>{2});
    EXPECT_TRUE(Enabled("delete"));
    Click("view_mode");
    Click("view_mode");
    const auto archive = MakeArchive("docs.zip");
    main.NavigateToFolder(Q(dir.Path()));
    for (size_t i = 0; i < main.VisibleRows().size(); ++i) {
        if (main.VisibleRows()[i].name == QStringLiteral("docs.zip")) SelectRow(static_cast<int>(i));
    }
    EXPECT_TRUE(Enabled("extract")) << "a single selected archive can be extracted";
    EXPECT_EQ(main.SingleSelectedArchive(), std::optional<QString>(Q(archive)));
}

TEST_F(MainWindowTest, LocationPopupSelectsTheCurrentPlace) {
    MainWindow& main = Open();
    main.ShowComputer();
    Click("address_drop");
    ASSERT_TRUE(main.Popup()->isVisible());
    QTreeWidgetItem* current = main.Popup()->Tree()->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), QStringLiteral("此电脑"));
    EXPECT_GT(current->childCount(), 0) << "the drives";
    EXPECT_EQ(main.Location(), LocationKind::Computer) << "building the tree does not navigate";
    Click("address_drop");
    EXPECT_FALSE(main.Popup()->isVisible());

    Click("address_drop");  // rebuilt: take the item anew
    QTreeWidgetItem* root = main.Popup()->Tree()->currentItem()->child(0);
    ASSERT_EQ(root->text(0), QStringLiteral("/"));
    main.Popup()->OpenItem(root);
    EXPECT_FALSE(main.Popup()->isVisible());
    EXPECT_EQ(main.Location(), LocationKind::Folder);
    EXPECT_EQ(main.CurrentFolder(), QStringLiteral("/"));
}

// Waits for the running task to end and its completion to be handled.
void WaitForTask(MainWindow& main) {
    ASSERT_TRUE(PumpUntil([&] {
        QWidget* panel = Find(main.Widget(), "task_panel");
        return !main.TaskRunning() && panel && !panel->isVisible();
    }));
}

TEST_F(MainWindowTest, TestReportsBrokenArchivesAndStaysQuietOnGoodOnes) {
    const auto good = MakeArchive("good.7z");
    WriteFile(dir / "big/a.txt", std::string(4000, 'A'));
    PelkArchive::CompressionOptions copy;
    copy.format = PelkArchive::ArchiveFormat::Zip;
    copy.level = 0;
    ASSERT_TRUE(LoadedEngine().Create(dir / "bad.zip", {dir / "big/a.txt"}, copy, {}, {}).Ok());
    std::string bytes = ReadFile(dir / "bad.zip");
    bytes[bytes.find("AAAA") + 10] = 'B';
    WriteFile(dir / "bad.zip", bytes);

    MainWindow& main = Open();
    MessageBoxRecorder boxes;
    main.OpenArchive(Q(good), L"");
    Click("test");
    WaitForTask(main);
    EXPECT_TRUE(boxes.Boxes().empty());
    main.OpenArchive(Q(dir / "bad.zip"), L"");
    Click("test");
    WaitForTask(main);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"操作失败");
    EXPECT_EQ(boxes.Boxes()[0].text,
              L"压缩包数据有误，文件可能已损坏或不完整。\n" + (dir / "bad.zip").wstring());
    EXPECT_EQ(boxes.Boxes()[0].detail, L"Archive extraction or test failed");
}

TEST_F(MainWindowTest, DeleteInAFolderMovesToTheTrashAfterAsking) {
    ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", (dir / "data").c_str());
    MainWindow& main = Open();
    main.NavigateToFolder(Q(dir / "files"));
    SelectRow(1);  // A.txt
    MessageBoxRecorder boxes(IDNO);
    Click("delete");
    EXPECT_TRUE(std::filesystem::exists(dir / "files/A.txt")) << "No keeps the file";
    boxes.SetAnswer(IDYES);
    Click("delete");
    dataHome.Restore();
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, L"确定删除选中的 1 个项目吗？\r\n文件将移动到回收站。");
    EXPECT_FALSE(std::filesystem::exists(dir / "files/A.txt"));
    EXPECT_EQ(ReadFile(dir / "data/Trash/files/A.txt"), "a") << "in the desktop trash, not gone";
    EXPECT_EQ(Names(), (std::vector<QString>{"z", "b.txt", "photo.jpg"})) << "the folder is listed again";
}

TEST_F(MainWindowTest, DeleteRewritesTheArchiveAndReopensItAtTheSameLevel) {
    const auto archive = MakeArchive("docs.7z");
    MainWindow& main = Open();
    main.OpenArchive(Q(archive), L"");
    main.ActivateItem(0);  // docs/
    ASSERT_EQ(Names(), (std::vector<QString>{"img", "readme.txt"}));
    SelectRow(0);
    MessageBoxRecorder boxes(IDYES);
    Click("delete");
    WaitForTask(main);
    EXPECT_EQ(boxes.Boxes().at(0).text, L"确定从压缩包中删除选中的项目吗？");
    EXPECT_EQ(main.Location(), LocationKind::Archive);
    EXPECT_EQ(main.InnerPrefix(), QStringLiteral("docs/"));
    EXPECT_EQ(Names(), std::vector<QString>{"readme.txt"});

    // A ZIP without folder entries: deleting the only file below a/b/ takes the level with it.
    MakeZipWithNames(dir / "flat.zip", {"a/b/c.txt", "a/d.txt"});
    main.OpenArchive(Q(dir / "flat.zip"), L"");
    main.ActivateItem(0);  // a/
    main.ActivateItem(0);  // a/b/
    ASSERT_EQ(main.InnerPrefix(), QStringLiteral("a/b/"));
    SelectRow(0);
    Click("delete");
    WaitForTask(main);
    EXPECT_EQ(boxes.Boxes().size(), 2u) << "the question only";
    EXPECT_EQ(main.InnerPrefix(), QString()) << "the level is gone: the root is shown";
    EXPECT_EQ(Names(), std::vector<QString>{"a"});
}

// Fault: add, delete and drop-in on a volume set rewrote the member shown as a whole archive,
// destroying the set.
TEST_F(MainWindowTest, AVolumeSetCanBeBrowsedButNotUpdated) {
    WriteFile(dir / "big/big.bin", RandomBytes(5000, 5));
    WriteFile(dir / "new/new.txt", "new");
    PelkArchive::CompressionOptions options;
    options.format = PelkArchive::ArchiveFormat::SevenZip;
    options.level = 0;
    options.volumeSize = 2000;
    ASSERT_TRUE(LoadedEngine().Create(dir / "set.7z", {dir / "big/big.bin"}, options, {}, {}).Ok());
    const auto before = FileTree(dir.Path());
    MainWindow& main = Open();
    main.OpenArchive(Q(dir / "set.7z.002"), L"");
    ASSERT_EQ(main.Location(), LocationKind::Archive);
    EXPECT_EQ(Text("status"), QStringLiteral("您正在浏览压缩包 · 1 个项目 · 分卷压缩包不支持添加或删除"));
    SelectRow(0);
    EXPECT_FALSE(Enabled("add"));
    EXPECT_FALSE(Enabled("delete"));
    EXPECT_TRUE(Enabled("extract"));
    EXPECT_TRUE(Enabled("test"));
    MessageBoxRecorder boxes(IDYES);
    DialogAnswerer dialogs({});
    main.OnAdd();
    main.OnDelete();
    main.OnDropFiles({(dir / "new/new.txt").wstring()});
    EXPECT_FALSE(main.TaskRunning());
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(dialogs.Count("other"), 0) << "no picker or dialog comes up";
    EXPECT_EQ(FileTree(dir.Path()), before);

    const auto single = MakeArchive("single.7z");
    main.OpenArchive(Q(single), L"");
    SelectRow(0);
    EXPECT_EQ(Text("status"), QStringLiteral("您正在浏览压缩包 · 1 个项目"));
    EXPECT_TRUE(Enabled("add"));
    EXPECT_TRUE(Enabled("delete"));
}

// RAR items are decoded by the second decoder behind the same task protocol as every other archive.
TEST_F(MainWindowTest, ARarVolumeSetTestsAndExtractsFromALaterMember) {
    std::filesystem::create_directories(dir / "set");
    for (int part = 1; part <= 8; ++part) {
        const std::string name = "test_read_format_rar5_multiarchive.part0" + std::to_string(part) + ".rar";
        std::filesystem::copy_file(TestDataFolder() / "rar" / name,
                                   dir / "set" / ("set.part0" + std::to_string(part) + ".rar"),
                                   std::filesystem::copy_options::none);
    }
    MainWindow& main = Open();
    main.OpenArchive(Q(dir / "set/set.part03.rar"), L"");
    ASSERT_EQ(main.Location(), LocationKind::Archive);
    EXPECT_EQ(Names(), std::vector<QString>{"home"});
    MessageBoxRecorder boxes;
    Click("test");
    WaitForTask(main);
    EXPECT_TRUE(boxes.Boxes().empty());
    DialogAnswerer dialogs({{"PelkCompressExtractDialog", PressButton("ok")}});
    Click("extract");
    WaitForTask(main);
    EXPECT_TRUE(boxes.Boxes().empty());
    std::map<std::string, std::uint64_t> extracted;
    for (const auto& [path, content] : FileTree(dir / "set")) {
        if (!path.ends_with(".rar")) extracted[std::filesystem::path(path).filename()] = content.size();
    }
    EXPECT_EQ(extracted,
              (std::map<std::string, std::uint64_t>{{"bsdcat_test", 144608}, {"bsdtar_test", 365672}}));
}

// Libarchive cannot decrypt RAR: the task ends with the window's own sentence, and the password
// asked before it is not asked again (the task does not end as a wrong password).
TEST_F(MainWindowTest, AnEncryptedRarIsRefusedInPlainWords) {
    std::filesystem::copy_file(TestDataFolder() / "rar/test_read_format_rar5_encrypted.rar", dir / "enc.rar");
    MainWindow& main = Open();
    main.OpenArchive(Q(dir / "enc.rar"), L"");
    ASSERT_EQ(main.Location(), LocationKind::Archive);
    MessageBoxRecorder boxes;
    DialogAnswerer dialogs({{"PelkCompressExtractDialog", PressButton("ok")},
                            {"PelkCompressPasswordDialog", EnterPassword("password")}});
    Click("extract");
    WaitForTask(main);
    EXPECT_LE(dialogs.Count("PelkCompressPasswordDialog"), 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"操作失败");
    EXPECT_EQ(boxes.Boxes()[0].text,
              L"此压缩包已加密，本程序无法解压其中的加密文件。\n" + (dir / "enc.rar").wstring());
    EXPECT_FALSE(std::filesystem::exists(dir / "enc/b.txt"));
}

// Also: a file kept at the user's "No" is named in the extraction's summary afterwards; an
// overwrite, and a cancel, end without one.
TEST_F(MainWindowTest, ExtractAsksAboutExistingFiles) {
    struct Case {
        int answer;
        const char* readme;  // docs/readme.txt afterwards
        int summaries;
    };
    // docs.7z holds only docs/: its extraction into the proposed docs/ writes docs/readme.txt, not
    // docs/docs/readme.txt.
    const auto archive = MakeArchive("docs.7z");
    MainWindow& main = Open();
    main.OpenArchive(Q(archive), L"");
    DialogAnswerer dialogs({{"PelkCompressExtractDialog", PressButton("ok")},
                            {"PelkCompressExtractReportDialog", PressButton("ok")}});
    for (const Case& c : {Case{IDYES, "readme", 0}, Case{IDNO, "old", 1}, Case{IDCANCEL, "old", 0}}) {
        SCOPED_TRACE(c.answer);
        const int summariesBefore = dialogs.Count("PelkCompressExtractReportDialog");
        std::filesystem::remove_all(dir / "docs");
        WriteFile(dir / "docs/readme.txt", "old");
        MessageBoxRecorder boxes(c.answer);
        Click("extract");
        WaitForTask(main);
        ASSERT_EQ(boxes.Boxes().size(), 1u) << "the question only: Cancel ends without an error box";
        EXPECT_EQ(boxes.Boxes()[0].caption, L"解压冲突");
        EXPECT_EQ(boxes.Boxes()[0].text,
                  L"文件已存在：\n" + (dir / "docs/readme.txt").wstring() + L"\n\n是否覆盖？");
        EXPECT_EQ(ReadFile(dir / "docs/readme.txt"), c.readme);
        EXPECT_EQ(ReadFile(dir / "docs/img/p.png"), "png");
        EXPECT_EQ(dialogs.Count("PelkCompressExtractReportDialog") - summariesBefore, c.summaries);
    }
    EXPECT_EQ(dialogs.Count("other"), 0);
}

// Every existing file was asked about on its own, with no way to answer for all: a ticked "for the
// rest" answers every later conflict of the same extraction, and only of that one (the cases run
// one after the other in one window, so each later case also shows the answer did not outlive its
// task).
TEST_F(MainWindowTest, AnAnswerForTheRestHoldsUntilTheExtractionEnds) {
    struct Case {
        const char* name;
        int answer;
        bool forTheRest;
        std::size_t questions;
        const char* content;  // of both existing files afterwards
    };
    const auto archive = MakeArchive("docs.7z");
    MainWindow& main = Open();
    main.OpenArchive(Q(archive), L"");
    DialogAnswerer dialogs({{"PelkCompressExtractDialog", PressButton("ok")}});
    for (const Case& c :
         {Case{"overwrite all", IDYES, true, 1, nullptr}, Case{"skip all", IDNO, true, 1, "old"},
          Case{"overwrite each", IDYES, false, 2, nullptr}, Case{"skip each", IDNO, false, 2, "old"},
          Case{"overwrite all again", IDYES, true, 1, nullptr}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "docs");
        WriteFile(dir / "docs/readme.txt", "old");
        WriteFile(dir / "docs/img/p.png", "old");
        MessageBoxRecorder boxes(c.answer);
        boxes.SetChecked(c.forTheRest);
        Click("extract");
        WaitForTask(main);
        ASSERT_EQ(boxes.Boxes().size(), c.questions);
        for (const MessageBoxRecord& box : boxes.Boxes()) {
            EXPECT_EQ(box.caption, L"解压冲突");
            EXPECT_EQ(box.type, MB_ICONQUESTION | MB_YESNOCANCEL);
            EXPECT_EQ(box.checkLabel, L"对其余冲突执行相同操作");
        }
        EXPECT_EQ(ReadFile(dir / "docs/readme.txt"), c.content ? c.content : "readme");
        EXPECT_EQ(ReadFile(dir / "docs/img/p.png"), c.content ? c.content : "png");
    }
}

// Names stored in a legacy encoding: an archive of Big5 names, which a Chinese user's default reads
// as GBK, is read as Big5 from the status line's menu, listed so at once and extracted so from
// that view; bytes no encoding reads are shown escaped and written as those bytes.
TEST_F(MainWindowTest, TheNameEncodingMenuRelistsAndExtractsWithTheChoice) {
    // 中文/文件.txt in Big5: いゅ/ゅン.txt read as GBK.
    MakeZipWithRawNames(dir / "b.zip", {"\xA4\xA4\xA4\xE5/\xA4\xE5\xA5\xF3.txt"});
    MakeZipWithRawNames(dir / "x.zip", {"\xFF\xFE.txt"});
    ScopedEnvironmentVariable all("LC_ALL", nullptr);
    ScopedEnvironmentVariable messages("LC_MESSAGES", nullptr);
    ScopedEnvironmentVariable lang("LANG", "zh_CN.UTF-8");
    MainWindow& main = Open();
    auto* button = qobject_cast<QPushButton*>(Find(main.Widget(), QStringLiteral("name_encoding")));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible()) << "a folder has no archive names";
    main.OpenArchive(Q(dir / "b.zip"), L"");
    EXPECT_EQ(Names(), std::vector<QString>{QStringLiteral("いゅ")});
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("文件名编码：自动（简体中文 (GBK)）"));
    QAction* big5 = nullptr;
    for (QAction* action : button->menu()->actions()) {
        if (action->text() == QStringLiteral("繁體中文 (Big5)")) big5 = action;
    }
    ASSERT_NE(big5, nullptr);
    big5->trigger();
    EXPECT_EQ(Names(), std::vector<QString>{QStringLiteral("中文")});
    EXPECT_EQ(button->text(), QStringLiteral("文件名编码：繁體中文 (Big5)"));
    EXPECT_TRUE(big5->isChecked());
    DialogAnswerer dialogs({{"PelkCompressExtractDialog", PressButton("ok")}});
    Click("extract");
    WaitForTask(main);
    EXPECT_EQ(FileTree(dir / "b"),
              (std::vector<std::pair<std::string, std::string>>{{"中文/文件.txt", "data"}}));

    main.OpenArchive(Q(dir / "x.zip"), L"");
    EXPECT_EQ(button->text(), QStringLiteral("文件名编码：自动（Unicode (UTF-8)）"))
        << "the choice went with the other archive";
    EXPECT_EQ(main.ActiveView()->model()->index(0, 0).data().toString(), QStringLiteral("\\xFF\\xFE.txt"));
    Click("extract");
    WaitForTask(main);
    EXPECT_EQ(FileTree(dir / "x"),
              (std::vector<std::pair<std::string, std::string>>{{"\xFF\xFE.txt", "data"}}));
}

// A wrong password is forgotten, so the next extraction asks again instead of failing again.
TEST_F(MainWindowTest, AWrongPasswordIsForgottenAndAskedAgain) {
    const auto archive = MakeArchive("data.7z", L"Good", /*encryptNames=*/false);
    MainWindow& main = Open();
    main.OpenArchive(Q(archive), L"");
    ASSERT_EQ(main.Location(), LocationKind::Archive) << "names in the clear need no password";
    MessageBoxRecorder boxes;
    {
        DialogAnswerer dialogs({{"PelkCompressExtractDialog", PressButton("ok")},
                                {"PelkCompressPasswordDialog", EnterPassword("Bad")}});
        Click("extract");
        WaitForTask(main);
        EXPECT_EQ(dialogs.Count("PelkCompressPasswordDialog"), 1);
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"操作失败");
    EXPECT_EQ(boxes.Boxes()[0].text, L"密码错误，请检查后重试。\n" + archive.wstring());
    EXPECT_EQ(boxes.Boxes()[0].detail, L"The archive password is incorrect");
    {
        DialogAnswerer dialogs({{"PelkCompressExtractDialog", PressButton("ok")},
                                {"PelkCompressPasswordDialog", EnterPassword("Good")}});
        Click("extract");
        WaitForTask(main);
        EXPECT_EQ(dialogs.Count("PelkCompressPasswordDialog"), 1) << "asked again";
    }
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(ReadFile(dir / "data/docs/readme.txt"), "readme");
}

// While a task runs every other command returns at once, with no box and no dialog; cancelling an
// add leaves the archive as it was, removes the staging folder and shows the same level again.
TEST_F(MainWindowTest, CommandsWaitForTheRunningTaskAndCancelLosesNothing) {
    const auto archive = MakeArchive("docs.7z");
    const auto other = MakeArchive("other.7z");
    WriteFile(dir / "big/data.bin", RandomBytes(24 << 20, 7));
    ScopedEnvironmentVariable temporaryFolder("TMPDIR", (dir / "tmp").c_str());
    std::filesystem::create_directories(dir / "tmp");
    const std::string before = ReadFile(archive);
    MainWindow& main = Open();
    main.OpenArchive(Q(archive), L"");
    main.ActivateItem(0);  // docs/
    main.OnDropFiles({(dir / "big/data.bin").wstring()});
    ASSERT_TRUE(main.TaskRunning());

    MessageBoxRecorder boxes(IDYES);
    DialogAnswerer dialogs({});
    SelectRow(1);
    main.OnAdd();
    main.OnExtract();
    main.OnTest();
    main.OnDelete();
    main.OnDropFiles({other.wstring()});
    main.BeginArchiveDrag(1);
    main.OpenArchive(Q(other), L"");
    main.NavigateToFolder(Q(dir / "files"));
    main.ActivateItem(0);
    main.GoUp();
    QApplication::processEvents();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(dialogs.Count("other"), 0);
    EXPECT_EQ(main.InnerPrefix(), QStringLiteral("docs/"));
    EXPECT_FALSE(Enabled("fileListDetails")) << "the list waits for the task";
    EXPECT_TRUE(main.TaskRunning()) << "the add is still the running task";

    Click("cancel_task");
    WaitForTask(main);
    temporaryFolder.Restore();
    EXPECT_TRUE(boxes.Boxes().empty()) << "cancelling is silent";
    EXPECT_TRUE(ReadFile(archive) == before) << "the archive on disk is unchanged";
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp/PelkCompressStage")) << "staging folder removed";
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().string().find("pelktmp"), std::string::npos) << entry.path();
    EXPECT_EQ(main.InnerPrefix(), QStringLiteral("docs/"));
    EXPECT_EQ(Names(), (std::vector<QString>{"img", "readme.txt"}));

    // Between the worker's end and the handling of its completion the window is still busy, so
    // the late completion can never be taken for the end of a newer task.
    Click("test");
    while (main.TaskRunning())
        std::this_thread::yield();
    main.OnDropFiles({(dir / "big/data.bin").wstring()});
    EXPECT_FALSE(main.TaskRunning()) << "no add starts before the test's end is handled";
    WaitForTask(main);
    EXPECT_TRUE(ReadFile(archive) == before) << "the archive on disk is unchanged";
}

// The worker's progress messages drive the panel: percent in whole numbers, the current item.
TEST_F(MainWindowTest, ProgressMessagesMoveTheBarAndNameTheItem) {
    struct Case {
        std::uint64_t completed, total;
        const wchar_t* item;
        int percent;
        const char* text;
    };
    MainWindow& main = Open();
    main.SetTaskUi(true, QStringLiteral("正在解压"));
    auto* bar = qobject_cast<QProgressBar*>(Find(main.Widget(), "task_progress"));
    ASSERT_NE(bar, nullptr);
    for (const Case& c : {Case{50, 200, L"docs/a.txt", 25, "docs/a.txt"}, Case{0, 0, L"", 0, "docs/a.txt"},
                          Case{7, 7, L"b.bin", 100, "b.bin"}}) {
        PelkArchive::TaskProgress progress;
        progress.completedBytes = c.completed;
        progress.totalBytes = c.total;
        progress.currentItem = c.item;
        SendMessageW(main.GetHWND(), TaskMessage::kProgress, 0, std::make_unique<ProgressPayload>(progress));
        EXPECT_EQ(bar->value(), c.percent) << c.completed << "/" << c.total;
        EXPECT_EQ(Text("task_text"), QString::fromUtf8(c.text)) << "an empty item keeps the last one";
    }
    main.SetTaskUi(false, {});
}

TEST_F(MainWindowTest, AddFromTheFolderViewCreatesAndSelectsTheArchive) {
    MainWindow& main = Open();
    main.NavigateToFolder(Q(dir / "files"));
    SelectRow(1);  // A.txt
    AnswerWhenShown("PelkCompressCreateDialog", PressButton("ok"));
    Click("add");
    WaitForTask(main);
    ASSERT_TRUE(std::filesystem::exists(dir / "files/A.zip"));
    const auto selected = main.SelectedPaths();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], Q(dir / "files/A.zip"));
    EXPECT_EQ(main.Settings().defaultFormat, 1);
}

// "添加" in an archive view picks files and adds them at the level shown; the dialog's name and
// folder are not written to, so a file already there brings no overwrite question.
TEST_F(MainWindowTest, AddInAnArchiveViewPicksFilesAndAddsAtTheLevel) {
    const auto archive = MakeArchive("docs.7z");
    WriteFile(dir / "new/readme.txt", "new readme");
    WriteFile(dir / "readme.7z", "the suggested name, already there");
    MainWindow& main = Open();
    main.OpenArchive(Q(archive), L"");
    main.ActivateItem(0);  // docs/
    MessageBoxRecorder boxes(IDYES);
    DialogAnswerer dialogs({{"PelkCompressFilePicker",
                             [&](QWidget* picker) {
                                 // Typed into the name box and taken as it stands: no wait for
                                 // the picker to read its folder.
                                 Find(picker, "fileNameEdit")->setProperty("text", Q(dir / "new/readme.txt"));
                                 QMetaObject::invokeMethod(picker, "done", Q_ARG(int, QDialog::Accepted));
                             }},
                            {"PelkCompressCreateDialog", PressButton("ok")}});
    Click("add");
    WaitForTask(main);
    EXPECT_EQ(dialogs.Count("PelkCompressFilePicker"), 1);
    EXPECT_EQ(dialogs.Count("PelkCompressCreateDialog"), 1);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(ReadFile(dir / "readme.7z"), "the suggested name, already there");
    EXPECT_EQ(main.InnerPrefix(), QStringLiteral("docs/"));
    PelkArchive::ExtractOptions options;
    options.destination = dir / "out";
    ASSERT_TRUE(LoadedEngine().Extract(main.Session(), {}, options, {}, {}).Ok());
    EXPECT_EQ(ReadFile(dir / "out/docs/readme.txt"), "new readme") << "the entry at that level was replaced";
}

TEST_F(MainWindowTest, DroppedFilesOpenOrGoIntoTheShownLevel) {
    WriteFile(dir / "new/added.txt", "added");
    WriteFile(dir / "new/top.txt", "top");
    for (const char* name : {"docs.7z", "docs.zip"}) {
        SCOPED_TRACE(name);
        const auto archive = MakeArchive(name);
        MainWindow& main = Open();
        main.NavigateToFolder(Q(dir / "files"));
        main.OnDropFiles({archive.wstring()});
        ASSERT_EQ(main.Location(), LocationKind::Archive) << "a single dropped archive is opened";
        main.ActivateItem(0);  // docs/
        main.OnDropFiles({(dir / "new/added.txt").wstring()});
        WaitForTask(main);
        EXPECT_EQ(main.InnerPrefix(), QStringLiteral("docs/")) << "shown at the same level after reopening";
        EXPECT_EQ(Names(), (std::vector<QString>{"img", "added.txt", "readme.txt"}));
        main.GoUp();
        main.OnDropFiles({(dir / "new/top.txt").wstring()});
        WaitForTask(main);
        EXPECT_EQ(Names(), (std::vector<QString>{"docs", "top.txt"}));
        EXPECT_EQ(main.Session()->formatName, std::string_view(name).ends_with(".zip") ? L"zip" : L"7z")
            << "the archive keeps its format";
    }
}

// Files dropped on a folder view become a new archive through the save picker, in the format its
// name says: "x.7z" typed under the ZIP filter shown first was written as a ZIP before.
TEST_F(MainWindowTest, DroppedFilesOnAFolderBecomeAnArchiveInTheFormatItsNameSays) {
    struct Case {
        const char* typed;
        const char* written;
        const wchar_t* format;
    };
    WriteFile(dir / "new/a.txt", "a");
    MainWindow& main = Open();
    for (const Case& c : {Case{"x.7z", "x.7z", L"7z"}, Case{"y.ZIP", "y.ZIP", L"zip"}}) {
        SCOPED_TRACE(c.typed);
        main.NavigateToFolder(Q(dir / "files"));
        DialogAnswerer dialogs(
            {{"PelkCompressFilePicker", [&](QWidget* picker) {
                  Find(picker, "fileNameEdit")->setProperty("text", Q(dir / "files" / c.typed));
                  QMetaObject::invokeMethod(picker, "done", Q_ARG(int, QDialog::Accepted));
              }}});
        main.OnDropFiles({(dir / "new/a.txt").wstring()});
        WaitForTask(main);
        std::unique_ptr<PelkArchive::ArchiveSession> session;
        ASSERT_TRUE(LoadedEngine().Open(dir / "files" / c.written, session, L"").Ok());
        EXPECT_EQ(session->formatName, c.format);
    }
}

// Answers a file picker with `file` typed into its name box, taken as it stands.
DialogAnswer PickFile(const std::filesystem::path& file) {
    return [file](QWidget* picker) {
        Find(picker, "fileNameEdit")->setProperty("text", Q(file));
        QMetaObject::invokeMethod(picker, "done", Q_ARG(int, QDialog::Accepted));
    };
}

DialogAnswer Dismiss() {
    return [](QWidget* dialog) { dialog->close(); };
}

QString StatusLine(MainWindow& main) {
    // The whole line: the label keeps it and only paints it elided.
    return qobject_cast<QLabel*>(Find(main.Widget(), "status"))->text();
}

// Adding into an encrypted archive keeps its password and encryption (the dialog's empty password
// replaced the archive's): the dialog shows only what applies, and an add that needs the password
// asks for it and runs again.
TEST_F(MainWindowTest, AddIntoAnEncryptedArchiveKeepsItsPasswordAndEncryption) {
    struct Case {
        const char* name;
        bool namesEncrypted;
        int prompts;
        const wchar_t* method;
    };
    MakeArchive("names.7z", L"Good", true);
    MakeArchive("data.7z", L"Good", false);
    Make7zz(dir / "tree", "../zipcrypto.zip", {"docs"}, {"-tzip", "-pGood", "-mem=ZipCrypto"});
    WriteFile(dir / "new/new.txt", "new");
    for (const Case& c : {Case{"names.7z", true, 0, L"7zAES"}, Case{"data.7z", false, 1, L"7zAES"},
                          Case{"zipcrypto.zip", false, 1, L"ZipCrypto"}}) {
        SCOPED_TRACE(c.name);
        const auto archive = dir / c.name;
        MainWindow& main = Open();
        main.OpenArchive(Q(archive), c.namesEncrypted ? L"Good" : L"");
        ASSERT_NE(main.Session(), nullptr);
        bool onlyWhatApplies = false;
        MessageBoxRecorder boxes;
        DialogAnswerer dialogs(
            {{"PelkCompressFilePicker", PickFile(dir / "new/new.txt")},
             {"PelkCompressCreateDialog",
              [&](QWidget* dialog) {
                  onlyWhatApplies =
                      Find(dialog, "level")->isVisible() && Find(dialog, "add_note")->isVisible();
                  for (const char* hidden : {"filename", "format", "volume", "password", "browse"})
                      onlyWhatApplies = onlyWhatApplies && !Find(dialog, hidden)->isVisible();
                  ClickButton(dialog, "ok");
              }},
             {"PelkCompressPasswordDialog", EnterPassword("Good")}});
        Click("add");
        WaitForTask(main);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_TRUE(onlyWhatApplies);
        EXPECT_EQ(dialogs.Count("PelkCompressPasswordDialog"), c.prompts);
        std::unique_ptr<PelkArchive::ArchiveSession> session;
        EXPECT_EQ(
            LoadedEngine().Open(archive, session, L"").code == PelkArchive::ArchiveErrorCode::WrongPassword,
            c.namesEncrypted);
        ASSERT_TRUE(LoadedEngine().Open(archive, session, L"Good").Ok());
        const auto added =
            std::find_if(session->items.begin(), session->items.end(),
                         [](const PelkArchive::ArchiveItem& item) { return item.path == L"new.txt"; });
        ASSERT_NE(added, session->items.end());
        EXPECT_TRUE(added->isEncrypted);
        EXPECT_NE(added->method.find(c.method), std::wstring::npos)
            << std::string(added->method.begin(), added->method.end());
        PelkArchive::ExtractOptions options;
        options.destination = dir / "out" / c.name;
        options.password = L"Good";
        ASSERT_TRUE(LoadedEngine().Extract(session.get(), {added->index}, options, {}, {}).Ok());
        EXPECT_EQ(ReadFile(dir / "out" / c.name / "new.txt"), "new");
    }
}

// A test of encrypted data with plain names asks for the password and runs again (it failed with
// "The archive password is incorrect"); a dismissed prompt ends quietly.
TEST_F(MainWindowTest, TestAsksForThePasswordOfEncryptedData) {
    const auto archive = MakeArchive("data.7z", L"Good", false);
    MainWindow& main = Open();
    main.OpenArchive(Q(archive), L"");
    MessageBoxRecorder boxes;
    {
        DialogAnswerer dialogs({{"PelkCompressPasswordDialog", Dismiss()}});
        Click("test");
        WaitForTask(main);
        EXPECT_EQ(dialogs.Count("PelkCompressPasswordDialog"), 1);
    }
    EXPECT_TRUE(boxes.Boxes().empty()) << "a dismissed prompt ends quietly";
    DialogAnswerer dialogs({{"PelkCompressPasswordDialog", EnterPassword("Good")}});
    Click("test");
    WaitForTask(main);
    Click("test");
    WaitForTask(main);
    EXPECT_EQ(dialogs.Count("PelkCompressPasswordDialog"), 1) << "the password is known from then on";
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A reopen after a task whose password prompt is dismissed shows the archive's folder with the
// archive selected and says why (the closed archive's rows stayed, and nothing worked until "↑").
// The archive is replaced behind the window by one with another password, so the delete fails.
TEST_F(MainWindowTest, ADismissedReopenShowsTheFolderAndSaysWhy) {
    const auto archive = MakeArchive("names.7z", L"Good", true);
    MainWindow& main = Open();
    main.OpenArchive(Q(archive), L"Good");
    std::filesystem::rename(MakeArchive("other.7z", L"Other", true), archive);  // behind the window's back
    SelectRow(0);
    MessageBoxRecorder boxes(IDYES);
    DialogAnswerer dialogs({{"PelkCompressPasswordDialog", Dismiss()}});
    Click("delete");
    WaitForTask(main);
    EXPECT_EQ(dialogs.Count("PelkCompressPasswordDialog"), 1)
        << "the reopen asks; the given password was wrong";
    ASSERT_EQ(boxes.Boxes().size(), 2u) << "the question before deleting, then the failure";
    EXPECT_EQ(boxes.Boxes()[1].caption, L"操作失败");
    EXPECT_EQ(main.Location(), LocationKind::Folder);
    EXPECT_EQ(main.SelectedPaths(), std::vector<QString>{Q(archive)});
    EXPECT_TRUE(StatusLine(main).contains(QStringLiteral("未重新打开压缩包")))
        << StatusLine(main).toStdString();
    EXPECT_TRUE(Enabled("fileListDetails"));
}

// An archive cut into volumes is shown and selected by its first volume after it is made, as a
// single archive is (nothing was selected).
TEST_F(MainWindowTest, AnArchiveCutIntoVolumesIsSelectedByItsFirstVolume) {
    WriteFile(dir / "files/big.bin", RandomBytes(5000, 3));
    MainWindow& main = Open();
    main.NavigateToFolder(Q(dir / "files"));
    const auto& rows = main.VisibleRows();
    const auto big =
        std::find_if(rows.begin(), rows.end(), [](const ListItem& row) { return row.name == "big.bin"; });
    ASSERT_NE(big, rows.end());
    SelectRow(static_cast<int>(big - rows.begin()));
    DialogAnswerer dialogs({{"PelkCompressCreateDialog", [](QWidget* dialog) {
                                 TypeInto(dialog, "volume_input", QStringLiteral("1 KB"));
                                 ClickButton(dialog, "ok");
                             }}});
    Click("add");
    WaitForTask(main);
    ASSERT_TRUE(std::filesystem::exists(dir / "files/big.zip.002"));
    EXPECT_EQ(main.SelectedPaths(), std::vector<QString>{Q(dir / "files/big.zip.001")});
}

TEST_F(MainWindowTest, DragOutExtractsTheRowsThemselvesInRowOrder) {
    const auto archive = MakeArchive("docs.7z");
    ScopedEnvironmentVariable temporaryFolder("TMPDIR", (dir / "tmp").c_str());
    std::filesystem::create_directories(dir / "tmp");
    MainWindow& main = Open();
    main.OpenArchive(Q(archive), L"");
    main.ActivateItem(0);  // docs/: img, readme.txt
    SelectRow(0);
    main.ActiveView()->selectionModel()->select(main.ActiveView()->model()->index(1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const auto paths = main.ExtractForDrag(main.SelectedRows(), main.SelectedArchiveIndices(), L"");
    temporaryFolder.Restore();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(paths[0].ends_with(L"/docs/img"));
    EXPECT_TRUE(paths[1].ends_with(L"/docs/readme.txt"));
    EXPECT_EQ(ReadFile(std::filesystem::path(paths[0]) / "p.png"), "png")
        << "a folder row brings its contents";
    EXPECT_NE(paths[0].find(L"/PelkCompressDrag/{"), std::wstring::npos);
}

// The extraction for a drop ran on the window thread with only the task panel to show for it and
// could not be stopped, so a big item froze the window while the target waited. It now runs on a
// worker under a progress window whose cancel ends it: no box, no files, no drag folder left.
TEST_F(MainWindowTest, DragOutShowsItsProgressWindowAndCancelLeavesNothing) {
    const auto archive = MakeArchive("docs.7z");
    ScopedEnvironmentVariable temporaryFolder("TMPDIR", (dir / "tmp").c_str());
    MainWindow::HoldDragExtractionsForTests(std::chrono::seconds(60));
    std::filesystem::create_directories(dir / "tmp");
    MainWindow& main = Open();
    main.OpenArchive(Q(archive), L"");
    main.ActivateItem(0);  // docs/: img, readme.txt
    SelectRow(1);
    MessageBoxRecorder boxes;
    DialogAnswerer dialogs(
        {{"PelkCompressDragOutDialog", [](QWidget* dialog) { ClickButton(dialog, "cancel"); }}});
    const auto paths = main.ExtractForDrag(main.SelectedRows(), main.SelectedArchiveIndices(), L"");
    temporaryFolder.Restore();
    EXPECT_TRUE(paths.empty()) << "the target gets nothing";
    EXPECT_EQ(dialogs.Count("PelkCompressDragOutDialog"), 1);
    EXPECT_TRUE(boxes.Boxes().empty()) << "a cancelled extraction is not a failure";
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp/PelkCompressDrag"));
    EXPECT_TRUE(main.ActiveView()->isEnabled()) << "the window is free again";
    MainWindow::HoldDragExtractionsForTests(std::chrono::milliseconds(0));
}

// An encrypted selection asks for the password before any drag starts: cancelling the question
// starts none; a cancelled drag is not a failure (no box) and extracts nothing.
TEST_F(MainWindowTest, DragOfEncryptedRowsAsksFirstAndCancelsQuietly) {
    const auto archive = MakeArchive("data.7z", L"Good", /*encryptNames=*/false);
    ScopedEnvironmentVariable temporaryFolder("TMPDIR", (dir / "tmp").c_str());
    MainWindow& main = Open();
    main.OpenArchive(Q(archive), L"");
    MessageBoxRecorder boxes;
    {
        DialogAnswerer dialogs({{"PelkCompressPasswordDialog", [](QWidget* dialog) { dialog->close(); }}});
        main.BeginArchiveDrag(0);
        EXPECT_EQ(dialogs.Count("PelkCompressPasswordDialog"), 1);
    }
    {
        // Offscreen, the drag ends at once without a drop, as an Escape would end it.
        DialogAnswerer dialogs({{"PelkCompressPasswordDialog", EnterPassword("Good")}});
        main.BeginArchiveDrag(0);
        EXPECT_EQ(dialogs.Count("PelkCompressPasswordDialog"), 1);
    }
    temporaryFolder.Restore();
    EXPECT_TRUE(boxes.Boxes().empty()) << "a drag that ends without a drop is not a failure";
    EXPECT_FALSE(std::filesystem::exists(dir / "tmp/PelkCompressDrag")) << "nothing was asked for";
}

// Regression: the popup was owned twice (by the window's widget and by the window object), so
// closing the window and then destroying the object freed it twice.
TEST_F(MainWindowTest, ClosingThenDestroyingTheWindowIsSafe) {
    MainWindow& main = Open();
    Click("close");
    EXPECT_EQ(main.Widget(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.reset();
    EXPECT_NE(ReadFile(dir / "settings/PelkCompress/settings.json").find("windowWidth"), std::string::npos);
}

}  // namespace
