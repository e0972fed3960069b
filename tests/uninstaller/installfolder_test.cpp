// Which install folders may be removed whole: only a real folder that is plainly the product's.
#include <gtest/gtest.h>

#include "tests/packaging/installworld.h"
#include "uninstaller/installfolder.h"

namespace {

// root_ is declared before world_, so it is constructed first; world_ is built from root_.Path()
// and needs the folder to exist already.
class InstallFolder : public testing::Test {
protected:
    // A folder holding the uninstaller and the main program.
    std::filesystem::path Product(const std::filesystem::path& folder) {
        // Both files are written, because a folder holding only PelkunInstall is refused.
        PelkTest::WriteFile(folder / "PelkunInstall", "x");
        PelkTest::WriteFile(folder / "PelkCompress", "x");
        return folder;
    }

    PelkTest::TempDir root_;
    PelkTest::InstallWorld world_{root_.Path()};
};

// Two accepted places: a PelkCompress folder directly under the temporary root's opt, and one
// under the world's home in .local/opt.
TEST_F(InstallFolder, TheProductsOwnFolderMayGoWhole) {
    EXPECT_TRUE(PelkUninstaller::MayRemoveWholeFolder(Product(root_ / "opt" / "PelkCompress")));
    EXPECT_TRUE(
        PelkUninstaller::MayRemoveWholeFolder(Product(world_.home() / ".local" / "opt" / "PelkCompress")));
}

// Each of these folders holds both product files and is still refused. This covers home, its usual
// sub-folders, the XDG data and config homes, the parent of home, and the download folder that
// user-dirs.dirs names with a $HOME-relative path.
TEST_F(InstallFolder, TheUsersAndTheSystemsFoldersNeverGoWhole) {
    const auto home = world_.home();
    PelkTest::WriteFile(world_.configHome() / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n");
    for (const auto& folder :
         {home, home / "Downloads", home / "下载", home / "Documents", world_.desktop(), home / ".local",
          home / ".local" / "opt", world_.dataHome(), world_.configHome(), home.parent_path()}) {
        EXPECT_FALSE(PelkUninstaller::MayRemoveWholeFolder(Product(folder))) << folder;
    }
    // System paths are passed as they are, without product files written into them.
    for (const char* system : {"/", "/opt", "/usr/bin", "/usr/local"})
        EXPECT_FALSE(PelkUninstaller::MayRemoveWholeFolder(system)) << system;
}

// Three refusals: a folder with only the uninstaller in it, a link whose target would itself
// qualify, and a relative path.
TEST_F(InstallFolder, AFolderWithoutTheProductsFilesOrThroughALinkStays) {
    PelkTest::WriteFile(root_ / "only-uninstaller" / "PelkunInstall", "x");
    EXPECT_FALSE(PelkUninstaller::MayRemoveWholeFolder(root_ / "only-uninstaller"));
    const auto real = Product(root_ / "real");
    std::filesystem::create_directory_symlink(real, root_ / "link");
    EXPECT_FALSE(PelkUninstaller::MayRemoveWholeFolder(root_ / "link"));
    EXPECT_FALSE(PelkUninstaller::MayRemoveWholeFolder("relative/PelkCompress"));
}

// With whole=false, only the product's files go: the programs, the shell extension library and the
// skin folders. The user's notes.txt stays. Once the folder is empty, RemoveProductFiles also
// removes the folder itself.
TEST_F(InstallFolder, OnlyTheProductsFilesLeaveAFolderThatStays) {
    const auto folder = Product(root_ / "shared");
    PelkTest::WriteFile(folder / "PelkCompressShellExt.so", "x");
    PelkTest::WriteFile(folder / "skin" / "UnInstall" / "skin.xml", "x");
    PelkTest::WriteFile(folder / "skin" / "style.qss", "x");
    PelkTest::WriteFile(folder / "notes.txt", "the user's");
    PelkUninstaller::RemoveInstallFolder(folder, /*whole=*/false);
    EXPECT_EQ(PelkTest::FolderListing(folder), std::vector<std::string>{"notes.txt"});
    std::filesystem::remove(folder / "notes.txt");
    PelkUninstaller::RemoveProductFiles(folder);
    EXPECT_FALSE(std::filesystem::exists(folder)) << "an empty folder goes";
}

// The list holds one path per line. A trailing slash on the query still matches
// "/opt/PelkCompress", "/opt/Pelk" is not taken as a prefix match, and a missing list file gives
// false.
TEST_F(InstallFolder, AFolderOfTheDebianPackageIsLeftToThePackageManager) {
    PelkTest::WriteFile(root_ / "pelkcompress.list",
                        "/.\n/opt\n/opt/PelkCompress\n/opt/PelkCompress/PelkCompress\n");
    EXPECT_TRUE(
        PelkUninstaller::IsInstalledByPackageManager("/opt/PelkCompress/", root_ / "pelkcompress.list"));
    EXPECT_FALSE(PelkUninstaller::IsInstalledByPackageManager("/opt/Pelk", root_ / "pelkcompress.list"));
    EXPECT_FALSE(PelkUninstaller::IsInstalledByPackageManager("/opt/PelkCompress", root_ / "missing.list"));
}

}  // namespace
