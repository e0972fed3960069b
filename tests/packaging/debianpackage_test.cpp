// The Debian package (packaging/make-deb.sh), made from this build and taken apart again: what it
// installs where, what it depends on, and that it carries no script that could leave anything
// behind at removal. packaging/debcheck.sh installs it on the machine for real.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/packaging/installworld.h"
#include "tests/support/testsupport.h"

namespace {

using testing::HasSubstr;

// The package is built and unpacked once for the whole suite, and every test reads the same
// unpacked tree.
class DebianPackage : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new PelkTest::TempDir;
        const auto made = PelkTest::RunProcess(
            {"bash", (std::filesystem::path(PELK_SOURCE_FOLDER) / "packaging" / "make-deb.sh").string(),
             PelkTest::BinaryFolder().string(), (*folder_ / "out").string(), "3.0.0.0"},
            {}, {}, std::chrono::seconds(300));
        ASSERT_EQ(made.exitCode, 0) << made.err;
        // The suite state is kept in heap-allocated statics. SetUpTestSuite creates them and
        // TearDownTestSuite deletes them.
        package_ = new std::filesystem::path(made.out.substr(0, made.out.find('\n')));
        // dpkg-deb -x only unpacks the data files into "root"; nothing is installed or registered.
        PelkTest::RunOrFail({"dpkg-deb", "-x", package_->string(), (*folder_ / "root").string()});
    }
    static void TearDownTestSuite() {
        delete package_;
        delete folder_;
    }
    static std::filesystem::path Root() { return *folder_ / "root"; }
    // dpkg-deb -f prints the value of one control field followed by a newline, which is why the
    // expected values below end in "\n".
    static std::string Field(const std::string& name) {
        return PelkTest::RunProcess({"dpkg-deb", "-f", package_->string(), name}).out;
    }

    static PelkTest::TempDir* folder_;
    static std::filesystem::path* package_;
};

PelkTest::TempDir* DebianPackage::folder_ = nullptr;
std::filesystem::path* DebianPackage::package_ = nullptr;

TEST_F(DebianPackage, InstallsTheProgramFolderUnderOpt) {
    EXPECT_EQ(PelkTest::FolderListing(Root() / "opt" / "PelkCompress"), PelkTest::ExpectedProgramFiles());
    // 7z.so must stay a symbolic link, pointing where the build's engine library link points.
    EXPECT_EQ(std::filesystem::read_symlink(Root() / "opt" / "PelkCompress" / "7z.so"),
              std::filesystem::read_symlink(PelkTest::EngineLibraryPath()));
    // Nothing is installed outside opt and usr.
    EXPECT_EQ(PelkTest::FolderListing(Root()), (std::vector<std::string>{"opt", "usr"}));
}

TEST_F(DebianPackage, DesktopEntryIconAndMenuProviderGoUnderUsrShare) {
    const auto share = Root() / "usr" / "share";
    const auto entry = share / "applications" / "pelkcompress" / "Pelk压缩.desktop";
    // desktop-file-validate exits with 0 only when the entry is valid, and its output is shown on
    // failure.
    const auto validation = PelkTest::RunProcess({"desktop-file-validate", entry.string()});
    EXPECT_EQ(validation.exitCode, 0) << validation.out;
    // Exec names the installed absolute path, and %f hands the program one file.
    EXPECT_THAT(PelkTest::ReadFile(entry), HasSubstr("\nExec=/opt/PelkCompress/PelkCompress %f\n"));
    EXPECT_THAT(PelkTest::ReadFile(entry), HasSubstr("application/x-7z-compressed;"));
    EXPECT_TRUE(std::filesystem::exists(share / "icons" / "hicolor" / "48x48" / "apps" / "pelkcompress.png"));
    EXPECT_TRUE(
        std::filesystem::exists(share / "icons" / "hicolor" / "scalable" / "apps" / "pelkcompress.svg"));
    // The provider loads the handler by its installed path: no registration is needed.
    EXPECT_THAT(PelkTest::ReadFile(share / "nautilus-python" / "extensions" / "pelkcompress_menu.py"),
                HasSubstr("\nINSTALLED_FOLDER = \"/opt/PelkCompress\"\n"));
}

TEST_F(DebianPackage, DependsOnTheEngineAndTheLibrariesItLinks) {
    const auto depends = Field("Depends");
    // HasSubstr lets each dependency carry version constraints or alternatives.
    for (const char* package : {"p7zip-full", "qt6-qpa-plugins", "libqt6widgets6", "libqt6uitools6",
                                "libcurl4", "libsqlite3-0", "libssl3", "libc6"}) {
        EXPECT_THAT(depends, HasSubstr(package));
    }
    EXPECT_THAT(Field("Recommends"), HasSubstr("python3-nautilus"));
    EXPECT_EQ(Field("Package"), "pelkcompress\n");
    EXPECT_EQ(Field("Version"), "3.0.0.0\n");
}

TEST_F(DebianPackage, CarriesNoMaintainerScripts) {
    // The control tarball is listed, and none of the four maintainer script names may appear in
    // that listing.
    const auto control = PelkTest::RunProcess({"dpkg-deb", "--ctrl-tarfile", package_->string()});
    for (const char* script : {"preinst", "postinst", "prerm", "postrm"}) {
        EXPECT_THAT(control.out, testing::Not(HasSubstr(script)))
            << "its files alone are what dpkg -r removes";
    }
}

}  // namespace
