// The shell integration's removal: the ZIP program identifiers whose verbs are cleaned, and the
// product's entries taken out of the user's MIME associations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "tests/packaging/installworld.h"
#include "uninstaller/shellintegration.h"

namespace {

// The identifier includes non-ASCII characters, so the removal is exercised on a UTF-8 name.
constexpr char kId[] = "pelkcompress-Pelk压缩.desktop";

// before is the association file's text, and after is what WithoutAssociations must turn it into.
struct AssociationCase {
    const char* name;
    std::string before;
    std::string after;
};

class Associations : public testing::TestWithParam<AssociationCase> {};

TEST_P(Associations, LoseOnlyTheProductsEntry) {
    EXPECT_EQ(PelkUninstaller::WithoutAssociations(GetParam().before, kId), GetParam().after);
}

// A std::string copy of kId lets the case texts be built with +, which a string literal and a char
// array cannot do together.
const std::string id = kId;

// Only the exact entry leaves a semicolon list, and the other entries keep their trailing ";". A
// key left empty drops its line, and a section left empty drops together with its blank line. When
// nothing remains the result is "". "x" followed by the id stays because entries are compared
// whole. Comments and other sections stay even when they name the id.
INSTANTIATE_TEST_SUITE_P(
    Uninstaller, Associations,
    testing::Values(
        AssociationCase{"OthersInTheLineStay",
                        "[Added Associations]\napplication/zip=a.desktop;" + id + ";b.desktop;\n",
                        "[Added Associations]\napplication/zip=a.desktop;b.desktop;\n"},
        AssociationCase{"ALineLeftEmptyGoes",
                        "[Default Applications]\ntext/plain=editor.desktop\napplication/zip=" + id + "\n",
                        "[Default Applications]\ntext/plain=editor.desktop\n"},
        AssociationCase{"ASectionLeftEmptyGoes",
                        "[Default Applications]\napplication/zip=" + id +
                            "\n\n[Added Associations]\napplication/zip=" + id + ";other.desktop;\n",
                        "[Added Associations]\napplication/zip=other.desktop;\n"},
        AssociationCase{"NothingLeftIsEmpty", "[Added Associations]\napplication/zip=" + id + ";\n", ""},
        AssociationCase{"ASimilarNameStays", "[Added Associations]\napplication/zip=x" + id + ";\n",
                        "[Added Associations]\napplication/zip=x" + id + ";\n"},
        AssociationCase{
            "OtherSectionsAndCommentsStay",
            "# mine\n[Other Section]\nkey=" + id + "\n[Added Associations]\napplication/zip=" + id + ";\n",
            "# mine\n[Other Section]\nkey=" + id + "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each test gets a fresh temporary root and InstallWorld, so registry values set in one test are
// not seen by the next.
class ZipProgIds : public testing::Test {
protected:
    // Creates the key when it is missing and writes a string value. A failed ASSERT here returns
    // only from Set, not from the calling test.
    static void Set(HKEY hive, const std::wstring& key, const std::wstring& name, const std::wstring& value) {
        HKEY handle = nullptr;
        ASSERT_EQ(Platform::RegCreateKeyExW(hive, key, KEY_ALL_ACCESS, &handle), ERROR_SUCCESS);
        Platform::RegSetValueExW(handle, name, REG_SZ, value);
        Platform::RegCloseKey(handle);
    }
    // The ProgId value under this key is the user's chosen program for .zip.
    static constexpr wchar_t kUserChoice[] =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.zip\\UserChoice";
    static constexpr wchar_t kContextMenu[] = L"Software\\PelkCompress\\ContextMenu";

    PelkTest::TempDir root_;
    PelkTest::InstallWorld world_{root_.Path()};
};

// With nothing set, the list holds only the system's CompressedFolder.
TEST_F(ZipProgIds, AlwaysHoldTheSystemsZipFolder) {
    EXPECT_THAT(PelkUninstaller::ZipProgIds(), testing::ElementsAre(L"CompressedFolder"));
}

// The order is CompressedFolder, then the UserChoice ProgId, then the ZipProgId recorded under the
// product's ContextMenu key. The default value of the user's Software\Classes\.zip ("UserClass")
// does not appear here.
TEST_F(ZipProgIds, TheUsersChoiceComesFirstThenTheRecordedOne) {
    Set(HKEY_CURRENT_USER, kUserChoice, L"ProgId", L"Chosen");
    Set(HKEY_CURRENT_USER, L"Software\\Classes\\.zip", L"", L"UserClass");
    Set(HKEY_CURRENT_USER, kContextMenu, L"ZipProgId", L"Recorded");
    EXPECT_THAT(PelkUninstaller::ZipProgIds(),
                testing::ElementsAre(L"CompressedFolder", L"Chosen", L"Recorded"));
}

// With no user values at all, the default value of the machine's .zip class is used.
TEST_F(ZipProgIds, TheMachinesClassWhenTheUserHasNone) {
    Set(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.zip", L"", L"MachineClass");
    EXPECT_THAT(PelkUninstaller::ZipProgIds(), testing::ElementsAre(L"CompressedFolder", L"MachineClass"));
}

// A value equal to one already listed is dropped, whether it repeats CompressedFolder or repeats
// another source.
TEST_F(ZipProgIds, NoIdentifierTwice) {
    Set(HKEY_CURRENT_USER, kUserChoice, L"ProgId", L"CompressedFolder");
    Set(HKEY_CURRENT_USER, kContextMenu, L"ZipProgId", L"CompressedFolder");
    EXPECT_THAT(PelkUninstaller::ZipProgIds(), testing::ElementsAre(L"CompressedFolder"));
    Set(HKEY_CURRENT_USER, kUserChoice, L"ProgId", L"Same");
    Set(HKEY_CURRENT_USER, kContextMenu, L"ZipProgId", L"Same");
    EXPECT_THAT(PelkUninstaller::ZipProgIds(), testing::ElementsAre(L"CompressedFolder", L"Same"));
}

}  // namespace
