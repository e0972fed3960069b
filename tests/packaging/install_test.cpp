// The per-user install (packaging/install.sh) into a world of temporary folders: every file, key,
// link and association it makes, and that a second run changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/packaging/installworld.h"
#include "tests/support/testsupport.h"

namespace {

using PelkTest::InstallWorld;
using PelkTest::kDesktopId;
using testing::HasSubstr;

// Key under the current user where the install records the main program's path as its AppPath
// value.
constexpr char kContextMenuKey[] = "Software\\PelkCompress\\ContextMenu";
// Key whose default value, the one with the empty name, must name the shell extension library
// inside the prefix.
constexpr char kHandlerKey[] =
    "Software\\Classes\\CLSID\\{7E42C6EE-8C34-42AD-A3FA-243E9A6F5C17}\\InprocServer32";

// Fixture that runs the install script in SetUp inside a fresh temporary world, so every TEST_F
// below starts from one completed install.
class Install : public testing::Test {
protected:
    void SetUp() override {
        const auto result = world_.Install();
        // ASSERT in SetUp stops the test before any check reads a half-made install, and the
        // script's stderr explains the failure.
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    // Asks xdg-mime for the default application of a MIME type and strips trailing newlines, so
    // "x.desktop\n" compares equal to the bare desktop id. No output gives an empty string.
    std::string XdgMimeDefault(const std::string& type) const {
        auto result = PelkTest::RunProcess({"xdg-mime", "query", "default", type});
        while (!result.out.empty() && result.out.back() == '\n')
            result.out.pop_back();
        return result.out;
    }

    // root_ must be declared before world_: members are built in declaration order and world_'s
    // initializer reads root_.Path().
    PelkTest::TempDir root_;
    InstallWorld world_{root_.Path()};
};

TEST_F(Install, ProgramFolderHoldsTheBuildsProgramFiles) {
    // The prefix listing must equal the sorted expected names, so an extra file, a leftover or a
    // missing binary fails here before the per-file checks.
    EXPECT_EQ(PelkTest::FolderListing(world_.prefix()), PelkTest::ExpectedProgramFiles());
    for (const auto& name : PelkTest::ExpectedProgramFiles()) {
        const auto installed = world_.prefix() / name;
        // skin is a folder; it is compared as a whole tree after the loop.
        if (name == "skin") continue;
        // The engine library is installed as a symlink. It is checked by its target, which must
        // equal the target of the build's own engine link, not by content.
        if (name == "7z.so") {
            EXPECT_TRUE(std::filesystem::is_symlink(installed));
            EXPECT_EQ(std::filesystem::read_symlink(installed),
                      std::filesystem::read_symlink(PelkTest::EngineLibraryPath()));
            continue;
        }
        // Every other name must match the build folder byte for byte. The name is streamed so a
        // failure shows which file differs.
        EXPECT_EQ(PelkTest::ReadFile(installed), PelkTest::ReadFile(PelkTest::BinaryFolder() / name)) << name;
    }
    EXPECT_EQ(PelkTest::FileTree(world_.prefix() / "skin"),
              PelkTest::FileTree(PelkTest::BinaryFolder() / "skin"));
    // pelksetup lies in the build folder but is not an expected name; this states outright that it
    // is not copied.
    EXPECT_FALSE(std::filesystem::exists(world_.prefix() / "pelksetup"))
        << "the helper stays with the installer";
    // The prefix's parent must hold only the program folder, so a temporary copy made beside the
    // prefix and not renamed or deleted fails here.
    EXPECT_EQ(PelkTest::FolderListing(world_.prefix().parent_path()),
              std::vector<std::string>{"PelkCompress"})
        << "no staging folder is left beside the install";
}

TEST_F(Install, RegistersTheHandlerAndWritesAppPathAndTheUninstallEntry) {
    const auto prefix = world_.prefix().string();
    // The empty name selects the key's default value.
    EXPECT_EQ(InstallWorld::UserValue(kHandlerKey, ""), prefix + "/PelkCompressShellExt.so");
    EXPECT_EQ(InstallWorld::UserValue(kContextMenuKey, "AppPath"), prefix + "/PelkCompress");
    // Each pair is a value name under the uninstall key and its exact expected string. Both
    // uninstall commands quote the program path, and the quiet one appends -silence.
    const std::vector<std::pair<std::string, std::string>> entry = {
        {"DisplayName", "Pelk压缩"},
        {"DisplayVersion", InstallWorld::VersionIn(PelkTest::BinaryFolder())},
        {"Publisher", "PelkCompress"},
        {"InstallLocation", prefix},
        {"DisplayIcon", prefix + "/PelkCompress.ico"},
        {"UninstallString", "\"" + prefix + "/PelkunInstall\""},
        {"QuietUninstallString", "\"" + prefix + "/PelkunInstall\" -silence"},
    };
    for (const auto& [name, value] : entry) {
        EXPECT_EQ(InstallWorld::UserValue(PelkTest::kUninstallKey, name), value) << name;
    }
    // The handler registered through the installed host answers a right-click on an archive.
    PelkTest::WriteFile(world_.root() / "a.zip", "");
    // The installed host is run on the empty archive's path, and its stdout must name the
    // extract-here entry.
    const auto menu = PelkTest::RunProcess(
        {(world_.prefix() / "PelkShellHost").string(), (world_.root() / "a.zip").string()});
    EXPECT_THAT(menu.out, HasSubstr("PelkCompressExtractHere"));
}

TEST_F(Install, LinksTheMenuProviderForNautilus) {
    const auto link = world_.dataHome() / "nautilus-python" / "extensions" / "pelkcompress_menu.py";
    // The menu provider is linked rather than copied, and the link must point at the file inside
    // the prefix.
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), world_.prefix() / "pelkcompress_menu.py");
}

TEST_F(Install, DesktopEntryAndShortcutAreValidAndStartTheInstalledProgram) {
    const auto shortcut = world_.desktop() / "Pelk压缩.desktop";
    // The application entry and the desktop shortcut get the same checks: each must pass
    // desktop-file-validate and start the installed binary with a %f file argument.
    for (const auto& entry : {world_.applicationEntry(), shortcut}) {
        const auto validation = PelkTest::RunProcess({"desktop-file-validate", entry.string()});
        EXPECT_EQ(validation.exitCode, 0) << validation.out << validation.err;
        EXPECT_THAT(PelkTest::ReadFile(entry),
                    HasSubstr("\nExec=" + world_.prefix().string() + "/PelkCompress %f\n"));
        EXPECT_THAT(PelkTest::ReadFile(entry), HasSubstr("\nIcon=pelkcompress\n"));
    }
    // The shortcut is a byte-for-byte copy of the application entry.
    EXPECT_EQ(PelkTest::ReadFile(shortcut), PelkTest::ReadFile(world_.applicationEntry()));
    // Masks out all bits but owner-execute; equality with owner_exec means the bit is set.
    EXPECT_EQ(std::filesystem::status(shortcut).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::owner_exec)
        << "desktops start only executable launchers";
    // The desktop-entry cache under the data home must list the desktop id, followed by ';', for
    // the 7z type.
    EXPECT_THAT(PelkTest::ReadFile(world_.dataHome() / "applications" / "mimeinfo.cache"),
                HasSubstr("application/x-7z-compressed=" + std::string(kDesktopId) + ";"));
}

TEST_F(Install, PutsTheIconIntoTheUsersIconTheme) {
    const auto theme = world_.dataHome() / "icons" / "hicolor";
    // For each size the theme folder is named like "48x48", and its PNG must equal
    // skin/icons/pelkcompress-48.png from the build.
    for (const char* size : {"16", "32", "48", "128", "256"}) {
        EXPECT_EQ(PelkTest::ReadFile(theme / (std::string(size) + "x" + size) / "apps" / "pelkcompress.png"),
                  PelkTest::ReadFile(PelkTest::BinaryFolder() / "skin" / "icons" /
                                     ("pelkcompress-" + std::string(size) + ".png")))
            << size;
    }
    // The vector icon goes into the theme's scalable folder unchanged.
    EXPECT_EQ(PelkTest::ReadFile(theme / "scalable" / "apps" / "pelkcompress.svg"),
              PelkTest::ReadFile(PelkTest::BinaryFolder() / "skin" / "icons" / "pelkcompress.svg"));
}

TEST_F(Install, UpdaterUnitsStartTheInstalledUpdaterAndStayOffWithoutAUserManager) {
    const auto units = world_.configHome() / "systemd" / "user";
    // Exactly four unit files. This world has no session bus or user manager, and only the files
    // are checked; enabling is covered by EnablesTheTimersWhereAUserManagerRuns.
    EXPECT_EQ(PelkTest::FolderListing(units),
              (std::vector<std::string>{"PelkCompressUpdater.service", "PelkCompressUpdater.timer",
                                        "PelkCompressUpdaterLoop.service", "PelkCompressUpdaterLoop.timer"}));
    // The two services differ only in the switch passed to the updater: /detectupdate or
    // /detectupdateloop.
    EXPECT_THAT(
        PelkTest::ReadFile(units / "PelkCompressUpdater.service"),
        HasSubstr("\nExecStart=" + world_.prefix().string() + "/PelkCompressUpdater /detectupdate\n"));
    EXPECT_THAT(
        PelkTest::ReadFile(units / "PelkCompressUpdaterLoop.service"),
        HasSubstr("\nExecStart=" + world_.prefix().string() + "/PelkCompressUpdater /detectupdateloop\n"));
}

TEST_F(Install, InstallingTwiceChangesNothing) {
    // Both records are taken after SetUp's install. The second install must keep every file's
    // mode, content and link target, and every registry value.
    const auto files = world_.Snapshot();
    const auto keys = world_.UserRegistry();
    const auto again = world_.Install();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(world_.Snapshot(), files);
    EXPECT_EQ(world_.UserRegistry(), keys);
}

// Which types list PelkCompress under "Open With", and which make it the default.
struct MimeCase {
    // Used as the suffix of the generated test name, e.g. .../Zip.
    const char* name;
    const char* type;
    // True for the eight types the install makes the program's default; false for the ten it only
    // adds under Open With.
    bool isDefault;
};

// Inherits Install, so each parameter row runs after its own fresh install.
class InstallMime : public Install, public testing::WithParamInterface<MimeCase> {};

TEST_P(InstallMime, OpenWithForEveryArchiveTypeDefaultOnlyForZip7zRarAndTar) {
    const auto& row = GetParam();
    const auto list = PelkTest::ReadFile(world_.configHome() / "mimeapps.list");
    // Every row, default or not, must appear in mimeapps.list as "type=id;", the form the Added
    // Associations lines use.
    EXPECT_THAT(list, HasSubstr("\n" + std::string(row.type) + "=" + kDesktopId + ";\n"));
    // "=type;" matches the type as the first item of the entry's MimeType line, and ";type;"
    // matches it as a later item.
    const auto mimeType = "=" + std::string(row.type) + ";";
    const auto entry = PelkTest::ReadFile(world_.applicationEntry());
    if (row.isDefault) {
        EXPECT_EQ(XdgMimeDefault(row.type), kDesktopId);
        EXPECT_TRUE(entry.find(mimeType) != std::string::npos ||
                    entry.find(";" + std::string(row.type) + ";") != std::string::npos);
    } else {
        // A non-default type must not be listed in the desktop entry's MimeType at all. Nor may
        // mimeapps.list hold "type=id" without the trailing ';', the Default Applications form.
        EXPECT_NE(XdgMimeDefault(row.type), kDesktopId);
        EXPECT_THAT(entry, testing::Not(HasSubstr(std::string(row.type) + ";")))
            << "a type in MimeType makes the program its default where nothing else claims it";
        EXPECT_THAT(list, testing::Not(HasSubstr("\n" + std::string(row.type) + "=" + kDesktopId + "\n")));
    }
}

// The shared-mime-info types of the context menu's fourteen archive extensions and of the
// compressed tar names.
INSTANTIATE_TEST_SUITE_P(
    Packaging, InstallMime,
    testing::Values(MimeCase{"SevenZip", "application/x-7z-compressed", true},
                    MimeCase{"Zip", "application/zip", true}, MimeCase{"Rar", "application/vnd.rar", true},
                    MimeCase{"Tar", "application/x-tar", true},
                    MimeCase{"TarGz", "application/x-compressed-tar", true},
                    MimeCase{"TarBz2", "application/x-bzip-compressed-tar", true},
                    MimeCase{"TarXz", "application/x-xz-compressed-tar", true},
                    MimeCase{"TarZst", "application/x-zstd-compressed-tar", true},
                    MimeCase{"Cab", "application/vnd.ms-cab-compressed", false},
                    MimeCase{"Iso", "application/x-cd-image", false},
                    MimeCase{"Gz", "application/gzip", false}, MimeCase{"Bz2", "application/x-bzip", false},
                    MimeCase{"Xz", "application/x-xz", false}, MimeCase{"Wim", "application/x-ms-wim", false},
                    MimeCase{"Arj", "application/x-arj", false}, MimeCase{"Lzh", "application/x-lha", false},
                    MimeCase{"Deb", "application/vnd.debian.binary-package", false},
                    MimeCase{"Zst", "application/zstd", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Without Install's own set-up: worlds the install meets.
class InstallInto : public testing::Test {
protected:
    // Same member order as Install: root_ must exist before world_ reads its path.
    PelkTest::TempDir root_;
    InstallWorld world_{root_.Path()};
};

TEST_F(InstallInto, KeepsTheUsersOtherAssociations) {
    // The user's list already sets defaults for text/plain and zip, and adds other.desktop for
    // zip.
    PelkTest::WriteFile(world_.configHome() / "mimeapps.list",
                        "[Default Applications]\ntext/plain=editor.desktop\napplication/zip=other.desktop\n"
                        "\n[Added Associations]\napplication/zip=other.desktop;\n");
    // Two installs check that the merge is stable: the program's id is added once, not again on
    // the rerun.
    ASSERT_EQ(world_.Install().exitCode, 0);
    ASSERT_EQ(world_.Install().exitCode, 0);
    const auto list = PelkTest::ReadFile(world_.configHome() / "mimeapps.list");
    // The text/plain default survives and the zip default becomes the program's id. Under Added
    // Associations the id is appended after other.desktop, keeping the user's entry first.
    EXPECT_THAT(list, HasSubstr("[Default Applications]\ntext/plain=editor.desktop\napplication/zip=" +
                                std::string(kDesktopId) + "\n"));
    EXPECT_THAT(list, HasSubstr("[Added Associations]\napplication/zip=other.desktop;" +
                                std::string(kDesktopId) + ";\n"));
}

TEST_F(InstallInto, EnablesTheTimersWhereAUserManagerRuns) {
    // A stand-in systemctl: no user manager can run inside a test.
    const auto tools = world_.root() / "tools";
    // A shell script named systemctl that appends its arguments, one line per call, to
    // systemctl.log and exits 0.
    PelkTest::WriteFile(tools / "systemctl",
                        "#!/bin/sh\necho \"$*\" >>\"" + (world_.root() / "systemctl.log").string() + "\"\n");
    // 0755 makes the script executable so a PATH lookup can run it.
    std::filesystem::permissions(tools / "systemctl", std::filesystem::perms(0755));
    // Prepending the tools folder makes this script the systemctl the install finds first; the
    // variable is scoped to this test.
    PelkTest::ScopedEnvironmentVariable path("PATH", (tools.string() + ":" + std::getenv("PATH")).c_str());
    ASSERT_EQ(world_.Install().exitCode, 0);
    // The log must hold exactly three calls in this order: the show-environment probe, a
    // daemon-reload, then enabling both timers with --now.
    EXPECT_EQ(PelkTest::ReadFile(world_.root() / "systemctl.log"),
              "--user show-environment\n--user daemon-reload\n"
              "--user enable --now PelkCompressUpdater.timer PelkCompressUpdaterLoop.timer\n");
}

TEST_F(InstallInto, NoDesktopShortcutWithoutADesktopFolder) {
    // The world's constructor made the desktop folder; removing it, still empty, sets up the case
    // under test.
    std::filesystem::remove(world_.desktop());
    ASSERT_EQ(world_.Install().exitCode, 0);
    // The install must not create the desktop folder to hold the shortcut, yet it still writes the
    // application entry.
    EXPECT_FALSE(std::filesystem::exists(world_.desktop()));
    EXPECT_TRUE(std::filesystem::exists(world_.applicationEntry()));
}

TEST_F(InstallInto, RefusesAFolderThatDesktopEntriesAndUnitsWouldHaveToQuote) {
    // Each name holds a blank, a '$', a '"' or a '%', characters that Exec= and ExecStart= lines
    // would need to quote or escape. The script must exit with 1 before making the folder.
    for (const char* name : {"with blank", "dollar$HOME", "quote\"d", "per%cent"}) {
        // The script is run directly because Install() always uses the world's own prefix.
        const auto result = PelkTest::RunProcess(
            {"bash", (std::filesystem::path(PELK_SOURCE_FOLDER) / "packaging" / "install.sh").string(),
             "--from", PelkTest::BinaryFolder().string(), "--prefix", (world_.root() / name).string()});
        EXPECT_EQ(result.exitCode, 1) << name;
        EXPECT_FALSE(std::filesystem::exists(world_.root() / name)) << name;
    }
}

TEST_F(InstallInto, TheUninstallerRemovesEverythingTheInstallPutInPlaceAndNothingElse) {
    // The user's own associations, and a world without a systemd user manager.
    PelkTest::WriteFile(world_.configHome() / "mimeapps.list",
                        "[Default Applications]\ntext/plain=editor.desktop\n\n[Added Associations]\n"
                        "application/zip=other.desktop;\n");
    PelkTest::WriteFile(world_.desktop() / "notes.txt", "the user's");
    const auto before = world_.Snapshot();
    const auto keysBefore = world_.UserRegistry();
    ASSERT_EQ(world_.Install().exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists(world_.applicationEntry()));

    const auto result =
        PelkTest::RunProcess({(world_.prefix() / "PelkunInstall").string(), "-silence"}, {}, world_.root());
    ASSERT_EQ(result.exitCode, 0) << result.err;

    // The program folder is removed entirely.
    EXPECT_FALSE(std::filesystem::exists(world_.prefix()));
    EXPECT_EQ(world_.UserRegistry(), keysBefore);
    const auto after = world_.Snapshot();
    // Every path that existed before the install must still exist with the same mode and content.
    for (const auto& [path, what] : before) {
        const auto found = after.find(path);
        EXPECT_TRUE(found != after.end() && found->second == what) << path << " changed or went";
    }
    for (const auto& [path, what] : after) {
        // Paths new since the install are allowed only as the listed kinds; anything else is
        // something the uninstall missed.
        if (before.contains(path)) continue;
        // Shared folders made on the way stay, the MIME cache is rebuilt, the lock file stays.
        const bool folder = std::filesystem::is_directory(world_.root() / path) &&
                            !std::filesystem::is_symlink(world_.root() / path);
        const bool kept = folder || path.ends_with("/mimeinfo.cache") || path.starts_with("run/");
        EXPECT_TRUE(kept) << path << " was left behind";
        if (path.ends_with("/mimeinfo.cache")) {
            // A rebuilt cache may remain, but it must no longer name the program.
            EXPECT_THAT(what, testing::Not(HasSubstr("pelkcompress")));
        }
    }
}

}  // namespace
