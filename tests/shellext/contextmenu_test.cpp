/*
 * Drives the shell context menu handler through BuiltMenu, which initializes it with a selection
 * and collects the items it inserts. The selection decides the mode: one archive gives four
 * extract commands, and anything else gives two add commands. The labels, verbs, help strings,
 * menu positions, command identifiers and icon are checked. So are the argument checks in
 * GetCommandString, QueryContextMenu and Initialize, and the interfaces QueryInterface hands out.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/shell/shellregistration.h"
#include "tests/shellext/shelltestsupport.h"

namespace {

using namespace ShellTest;
using Paths = std::vector<std::filesystem::path>;
using Verbs = std::vector<std::wstring>;

// Verb order is command index order: in archive mode index 3 is the same-name folder extraction,
// and in add mode index 1 is the same-name ZIP.
const Verbs kArchiveVerbs = {L"PelkCompressArchiveOpen", L"PelkCompressExtractDialog",
                             L"PelkCompressExtractHere", L"PelkCompressExtractFolder"};
const Verbs kAddVerbs = {L"PelkCompressAdd", L"PelkCompressAddZip"};

// Reuses ShellFixture, which supplies dir for the files each test makes.
class ContextMenu : public ShellFixture {};

// Archive detection follows the real file type. A folder, a FIFO or a link to a folder gets the
// add commands even with an archive name, while a link to an archive gets the extract commands. A
// .002 counts as a volume only when a regular .001 exists beside it, and .000 never does.
TEST_F(ContextMenu, SelectionsChooseTheCommandsAndLabels) {
    PelkTest::WriteFile(dir / "backup.ZIP", "x");
    std::filesystem::create_directories(dir / "data.zip");
    PelkTest::WriteFile(dir / "set.7z.001", "1");
    PelkTest::WriteFile(dir / "set.7z.002", "2");
    PelkTest::WriteFile(dir / "set.7z.000", "0");
    PelkTest::WriteFile(dir / "lone.7z.003", "3");
    PelkTest::WriteFile(dir / "b.tar.gz", "x");
    std::filesystem::create_directories(dir / "dirvol.001");
    PelkTest::WriteFile(dir / "dirvol.002", "2");
    PelkTest::WriteFile(dir / "docs/one.7z", "1");
    PelkTest::WriteFile(dir / "docs/two.7z", "2");
    ::mkfifo((dir / "pipe.zip").c_str(), 0600);
    std::filesystem::create_directory_symlink(dir / "data.zip", dir / "folderlink.zip");
    std::filesystem::create_symlink(dir / "backup.ZIP", dir / "filelink.7z");
    // The add label replaces the last extension with .zip, so data.zip stays data.zip and
    // set.7z.000 becomes set.7z.zip. The extract label drops the last extension, or for a volume
    // the number and the extension before it, so set.7z.002 gives set. Several items are named
    // after their parent folder, and the root, having no name, falls back to archive.
    const struct {
        const char* name;
        Paths selection;
        Verbs verbs;
        size_t labelIndex;
        std::wstring label;
    } rows[] = {
        {"archive in capitals", {dir / "backup.ZIP"}, kArchiveVerbs, 3, L"解压到 \"backup\\\" (E)"},
        {"folder named like an archive", {dir / "data.zip"}, kAddVerbs, 1, L"添加到 \"data.zip\" (T)"},
        {"volume member with its .001", {dir / "set.7z.002"}, kArchiveVerbs, 3, L"解压到 \"set\\\" (E)"},
        {"the first volume itself", {dir / "set.7z.001"}, kArchiveVerbs, 3, L"解压到 \"set\\\" (E)"},
        {".000 is no volume", {dir / "set.7z.000"}, kAddVerbs, 1, L"添加到 \"set.7z.zip\" (T)"},
        {"volume without its .001", {dir / "lone.7z.003"}, kAddVerbs, 1, L"添加到 \"lone.7z.zip\" (T)"},
        {"first volume is a folder", {dir / "dirvol.002"}, kAddVerbs, 1, L"添加到 \"dirvol.zip\" (T)"},
        {"double extension", {dir / "b.tar.gz"}, kArchiveVerbs, 3, L"解压到 \"b.tar\\\" (E)"},
        {"two archives name their folder",
         {dir / "docs/one.7z", dir / "docs/two.7z"},
         kAddVerbs,
         1,
         L"添加到 \"docs.zip\" (T)"},
        {"two items in the root", {"/x.txt", "/y.txt"}, kAddVerbs, 1, L"添加到 \"archive.zip\" (T)"},
        {"the root itself", {"/"}, kAddVerbs, 1, L"添加到 \"archive.zip\" (T)"},
        {"a FIFO named like an archive", {dir / "pipe.zip"}, kAddVerbs, 1, L"添加到 \"pipe.zip\" (T)"},
        {"a link to a folder", {dir / "folderlink.zip"}, kAddVerbs, 1, L"添加到 \"folderlink.zip\" (T)"},
        {"a link to an archive", {dir / "filelink.7z"}, kArchiveVerbs, 3, L"解压到 \"filelink\\\" (E)"},
    };
    for (const auto& row : rows) {
        BuiltMenu menu(row.selection);
        // QueryContextMenu reports the number of items it added as its HRESULT, so that number
        // must equal the verb count.
        EXPECT_EQ(menu.built, static_cast<HRESULT>(row.verbs.size())) << row.name;
        EXPECT_EQ(menu.Verbs(), row.verbs) << row.name;
        EXPECT_EQ(menu.Text(row.labelIndex), row.label) << row.name;
    }
}

TEST_F(ContextMenu, EveryTextAndHelpAsListed) {
    PelkTest::WriteFile(dir / "photos.7z", "x");
    BuiltMenu archive({dir / "photos.7z"});
    ASSERT_EQ(archive.host.Items().size(), 4u);
    const wchar_t* archiveRows[][2] = {{L"用Pelk压缩打开(Q)", L"用Pelk压缩打开压缩包"},
                                       {L"解压到(F)...", L"选择目标位置并解压"},
                                       {L"解压到当前文件夹(X)", L"解压到当前文件夹"},
                                       {L"解压到 \"photos\\\" (E)", L"解压到同名文件夹"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(archive.host.Items()[i].text, archiveRows[i][0]);
        EXPECT_EQ(archive.host.Items()[i].help, archiveRows[i][1]);
        // Each item's index is its position, and GetCommandString takes that same number.
        EXPECT_EQ(archive.host.Items()[i].index, i);
    }
    BuiltMenu add({dir / "photos.7z", dir / "other"});
    ASSERT_EQ(add.host.Items().size(), 2u);
    EXPECT_EQ(add.host.Items()[0].text, L"添加到压缩文件(A)...");
    EXPECT_EQ(add.host.Items()[0].help, L"打开 Pelk压缩的压缩设置窗口");
    EXPECT_EQ(add.host.Items()[1].help, L"压缩为同名 ZIP 文件");

    // The ANSI help strings are English, unlike the wide menu texts, and verbs come back as the
    // plain ASCII form of the wide verb names.
    const char* ansiHelp[] = {"Open archive with PelkCompress", "Extract archive with destination dialog",
                              "Extract archive to current folder", "Extract archive to same-name folder"};
    for (UINT i = 0; i < 4; ++i) {
        char buffer[64];
        ASSERT_EQ(archive.host.ContextMenu()->GetCommandString(i, GCS_HELPTEXTA, nullptr, buffer, 64), S_OK);
        EXPECT_STREQ(buffer, ansiHelp[i]);
        ASSERT_EQ(archive.host.ContextMenu()->GetCommandString(i, GCS_VERBA, nullptr, buffer, 64), S_OK);
        EXPECT_EQ(std::string(buffer), std::string(kArchiveVerbs[i].begin(), kArchiveVerbs[i].end()));
    }
    char buffer[64];
    ASSERT_EQ(add.host.ContextMenu()->GetCommandString(0, GCS_HELPTEXTA, nullptr, buffer, 64), S_OK);
    EXPECT_STREQ(buffer, "Open PelkCompress compression dialog");
    ASSERT_EQ(add.host.ContextMenu()->GetCommandString(1, GCS_HELPTEXTA, nullptr, buffer, 64), S_OK);
    EXPECT_STREQ(buffer, "Compress to a same-name ZIP archive");
}

TEST_F(ContextMenu, CommandStringsTruncateAndCheckTheirArguments) {
    PelkTest::WriteFile(dir / "a.zip", "x");
    BuiltMenu menu({dir / "a.zip"});
    IContextMenu* handler = menu.host.ContextMenu();
    wchar_t wide[5];
    // A buffer of 5 wide characters gets the first 4 help characters and a NUL, and E_FAIL reports
    // that the text was cut.
    EXPECT_EQ(handler->GetCommandString(3, GCS_HELPTEXTW, nullptr, reinterpret_cast<char*>(wide), 5), E_FAIL);
    EXPECT_EQ(std::wstring(wide), L"解压到同") << "size - 1 characters and a NUL";
    char ansi[5];
    EXPECT_EQ(handler->GetCommandString(0, GCS_VERBA, nullptr, ansi, 5), E_FAIL);
    EXPECT_STREQ(ansi, "Pelk");
    // Validating index 0 answers S_OK in both widths, even though the buffer is too small for the
    // verb.
    EXPECT_EQ(handler->GetCommandString(0, GCS_VALIDATEA, nullptr, ansi, 5), S_OK);
    EXPECT_EQ(handler->GetCommandString(0, GCS_VALIDATEW, nullptr, ansi, 5), S_OK);
    EXPECT_EQ(handler->GetCommandString(0, 3, nullptr, ansi, 5), E_INVALIDARG) << "an unknown type";
    EXPECT_EQ(handler->GetCommandString(4, GCS_VERBA, nullptr, ansi, 5), E_INVALIDARG)
        << "past the mode's items";
    // A null buffer or a zero size is rejected.
    EXPECT_EQ(handler->GetCommandString(0, GCS_VERBA, nullptr, nullptr, 5), E_INVALIDARG);
    EXPECT_EQ(handler->GetCommandString(0, GCS_VERBA, nullptr, ansi, 0), E_INVALIDARG);
}

TEST_F(ContextMenu, ItemsGoWhereTheHostSaysOrNowhere) {
    PelkTest::WriteFile(dir / "a.zip", "x");
    BuiltMenu menu({dir / "a.zip"});
    IContextMenu* handler = menu.host.ContextMenu();
    HMENU popup = CreatePopupMenu();
    MENUITEMINFOW own{};
    own.cbSize = sizeof own;
    own.fMask = MIIM_ID | MIIM_STRING;
    for (const wchar_t* text : {L"host first", L"host last"}) {
        own.dwTypeData = const_cast<wchar_t*>(text);
        // Position 99, counted by position, lies past the end, so both host items are appended in
        // order.
        InsertMenuItemW(popup, 99, true, &own);
    }
    // idCmdLast 103 is inclusive, so identifiers 100 to 103 fit exactly the four items, placed
    // from position 1 between the two host items.
    EXPECT_EQ(handler->QueryContextMenu(popup, 1, 100, 103, CMF_NORMAL), 4);
    ASSERT_EQ(GetMenuItemCount(popup), 6);
    EXPECT_EQ(popup->Items()[0].text, L"host first");
    for (UINT i = 0; i < 4; ++i)
        EXPECT_EQ(popup->Items()[1 + i].id, 100 + i) << "inserted at indexMenu + i as idCmdFirst + i";
    EXPECT_EQ(popup->Items()[5].text, L"host last");

    HMENU small = CreatePopupMenu();
    EXPECT_EQ(handler->QueryContextMenu(small, 0, 100, 102, CMF_NORMAL), 0)
        << "three identifiers cannot hold four items";
    // A last identifier below the first and a CMF_DEFAULTONLY request are refused the same way,
    // returning 0 and adding nothing.
    EXPECT_EQ(handler->QueryContextMenu(small, 0, 100, 99, CMF_NORMAL), 0);
    EXPECT_EQ(handler->QueryContextMenu(small, 0, 1, 100, CMF_DEFAULTONLY), 0);
    EXPECT_EQ(GetMenuItemCount(small), 0);
    char verb[32];
    EXPECT_EQ(handler->GetCommandString(0, GCS_VERBA, nullptr, verb, 32), E_INVALIDARG)
        << "a refused menu leaves no commands";
    DestroyMenu(small);
    DestroyMenu(popup);
}

TEST_F(ContextMenu, TheMenuPictureIsTheProgramsIcon) {
    PelkTest::WriteFile(dir / "a.zip", "x");
    {
        BuiltMenu menu({dir / "a.zip"});  // the main program beside the library, with its icon
        ASSERT_EQ(menu.host.Items().size(), 4u);
        const HBITMAP bitmap = menu.host.Items()[0].bitmap;
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->width, 16);
        EXPECT_EQ(bitmap->height, 16);
        // The top byte of each pixel is alpha: 0 at the corner and 255 at row 8, column 3.
        EXPECT_EQ(bitmap->pixels[0] >> 24, 0u) << "a transparent corner";
        EXPECT_EQ(bitmap->pixels[8 * 16 + 3] >> 24, 255u) << "an opaque body";
        EXPECT_EQ(menu.host.Items()[3].bitmap, bitmap) << "one picture for every item";
    }
    UseRecorder();  // a program without an icon file
    BuiltMenu menu({dir / "a.zip"});
    ASSERT_EQ(menu.host.Items().size(), 4u);
    // With no icon file the items carry no bitmap at all, not an empty one.
    EXPECT_EQ(menu.host.Items()[0].bitmap, nullptr);
}

TEST_F(ContextMenu, InitializeReadsOnlyAFileList) {
    BuiltMenu menu({dir / "x"});
    // Asks the handler for its IShellExtInit, which adds a reference that is released at the end.
    auto* initializer = static_cast<IShellExtInit*>(nullptr);
    ASSERT_EQ(menu.host.ContextMenu()->QueryInterface(Com::IID_IShellExtInit,
                                                      reinterpret_cast<void**>(&initializer)),
              S_OK);
    // Passing no data object gives E_INVALIDARG, yet the earlier selection is cleared anyway, so
    // the next QueryContextMenu adds nothing.
    EXPECT_EQ(initializer->Initialize(nullptr, nullptr, nullptr), E_INVALIDARG);
    HMENU popup = CreatePopupMenu();
    EXPECT_EQ(menu.host.ContextMenu()->QueryContextMenu(popup, 0, 1, 100, CMF_NORMAL), 0)
        << "a failed Initialize still cleared the old selection";
    DestroyMenu(popup);
    initializer->Release();
    // A list whose entries are all empty names fails with E_FAIL.
    EXPECT_EQ(menu.host.Initialize({L"", L""}), E_FAIL) << "a list without names";
}

TEST_F(ContextMenu, InterfacesAnswerAsDeclared) {
    BuiltMenu menu({dir / "x"});
    IContextMenu* contextMenu = menu.host.ContextMenu();
    void* unknown = nullptr;
    void* initializer = nullptr;
    void* again = nullptr;
    // Each successful QueryInterface adds a reference, so all three pointers are released at the
    // end.
    ASSERT_EQ(contextMenu->QueryInterface(Com::IID_IUnknown, &unknown), S_OK);
    ASSERT_EQ(contextMenu->QueryInterface(Com::IID_IShellExtInit, &initializer), S_OK);
    ASSERT_EQ(contextMenu->QueryInterface(Com::IID_IContextMenu, &again), S_OK);
    EXPECT_EQ(unknown, initializer) << "IUnknown is the primary interface";
    EXPECT_EQ(again, contextMenu);
    EXPECT_NE(again, initializer) << "IContextMenu is the second interface pointer";
    // other starts non-null to show that a failed query writes nullptr to the out pointer.
    void* other = &unknown;
    EXPECT_EQ(contextMenu->QueryInterface(Com::IID_IClassFactory, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    for (void* pointer : {unknown, initializer})
        static_cast<IUnknown*>(pointer)->Release();
    static_cast<IUnknown*>(again)->Release();
}

}  // namespace
