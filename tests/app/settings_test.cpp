/*
 * Tests where settings.json lives and how LoadSettings and SaveSettings treat it. The fixture
 * points LOCALAPPDATA at a fresh TempDir, so each test has its own file. The rule checked
 * throughout is that any unreadable value resets every field to its default, not just the bad one,
 * while text after a complete object is tolerated.
 */
#include "app/settings.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using PelkTest::ReadFile;
using PelkTest::WriteFile;

class SettingsTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir / "PelkCompress/settings.json"; }
    PelkTest::TempDir dir;
    // Declared after dir, so dir is constructed first and its path exists by the time it is put in
    // the environment.
    PelkTest::ScopedEnvironmentVariable localAppData{"LOCALAPPDATA", dir.Path().c_str()};
};

// These are the values every failed load must give back: empty folder, format 1, level 2, view 0
// and a 976×640 window.
void ExpectDefaults(const AppSettings& settings) {
    EXPECT_EQ(settings.lastDirectory, L"");
    EXPECT_EQ(settings.defaultFormat, 1);
    EXPECT_EQ(settings.compressionLevel, 2);
    EXPECT_EQ(settings.listViewMode, 0);
    EXPECT_EQ(settings.windowWidth, 976);
    EXPECT_EQ(settings.windowHeight, 640);
}

TEST_F(SettingsTest, DamagedOrMissingFilesGiveAllDefaults) {
    EXPECT_EQ(SettingsFilePath(), File());
    ExpectDefaults(LoadSettings());
    // In the third content, windowHeight 700 would be valid on its own. Because windowWidth is a
    // string, all defaults still come back.
    for (const char* content : {"", "[1, 2]", "{\"windowWidth\": \"wide\", \"windowHeight\": 700}", "{broken",
                                "{\"lastDirectory\": \"\xC3\x28\"}"}) {
        WriteFile(File(), content);
        ExpectDefaults(LoadSettings());
    }
    // Text after a complete object is ignored. A field the file leaves out keeps its default, so
    // the height stays 640.
    WriteFile(File(), "{\"windowWidth\": 1200} trailing text");
    const AppSettings partial = LoadSettings();
    EXPECT_EQ(partial.windowWidth, 1200);
    EXPECT_EQ(partial.windowHeight, 640);
}

// Pins down that a number outside the 32-bit range was wrapped (5000000000 read as 705032704)
// instead of counting as a value that cannot be read as the field's type.
TEST_F(SettingsTest, NumbersOutsideTheFieldsRangeGiveAllDefaults) {
    struct Case {
        const char* name;
        const char* content;
    };
    // Each case pairs the bad number with a valid listViewMode of 2. Getting all defaults
    // therefore proves the whole file was rejected, not only the bad field.
    const Case cases[] = {
        {"wraps to a positive width", "{\"windowWidth\": 5000000000, \"listViewMode\": 2}"},
        {"beyond 64 bits", "{\"windowHeight\": 18446744073709551616, \"listViewMode\": 2}"},
        {"below the range", "{\"windowWidth\": -2147483649, \"listViewMode\": 2}"},
        {"a fraction", "{\"windowWidth\": 1200.5, \"listViewMode\": 2}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(File(), c.content);
        ExpectDefaults(LoadSettings());
    }
    // The exact 32-bit limits are still accepted.
    WriteFile(File(), "{\"windowWidth\": 2147483647, \"windowHeight\": -2147483648}");
    const AppSettings edges = LoadSettings();
    EXPECT_EQ(edges.windowWidth, 2147483647);
    EXPECT_EQ(edges.windowHeight, -2147483648LL);
}

TEST_F(SettingsTest, SavesTheExactFormatAndReadsItBack) {
    AppSettings settings;
    settings.lastDirectory = L"/home/用户/下载\\x";
    settings.defaultFormat = 0;
    settings.listViewMode = 2;
    settings.windowWidth = 1100;
    SaveSettings(settings);
    // Keys are sorted and indented by two spaces, with no trailing newline. The backslash is
    // escaped while Chinese characters stay as raw UTF-8.
    EXPECT_EQ(ReadFile(File()),
              "{\n  \"compressionLevel\": 2,\n  \"defaultFormat\": 0,\n  \"lastDirectory\": "
              "\"/home/用户/下载\\\\x\",\n  \"listViewMode\": 2,\n  \"windowHeight\": 640,\n  "
              "\"windowWidth\": 1100\n}");
    const AppSettings loaded = LoadSettings();
    EXPECT_EQ(loaded.lastDirectory, settings.lastDirectory);
    EXPECT_EQ(loaded.windowWidth, 1100);
    // Exactly one entry in the folder shows the save leaves nothing behind but settings.json.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(File().parent_path()), {}), 1)
        << "no temporary file is left";
}

TEST_F(SettingsTest, AFolderNameThatIsNotUtf8IsLeftOutAndTheRestSaved) {
    // Folder names keep bytes that are not UTF-8, which JSON cannot hold: writing one would throw
    // and lose every other setting too.
    AppSettings settings;
    settings.lastDirectory = L"/home/v\uEFE9";
    settings.windowWidth = 1100;
    SaveSettings(settings);
    const AppSettings loaded = LoadSettings();
    // Only the folder name is dropped; the width saved alongside it survives.
    EXPECT_EQ(loaded.lastDirectory, L"");
    EXPECT_EQ(loaded.windowWidth, 1100);
}

TEST_F(SettingsTest, SaveIntoAnUncreatableFolderIsSilent) {
    // A file placed where the PelkCompress folder should go makes folder creation fail.
    // SaveSettings must neither throw nor touch that file.
    WriteFile(dir / "blocker", "a file where the folder should be");
    PelkTest::ScopedEnvironmentVariable blocked("LOCALAPPDATA", (dir / "blocker").c_str());
    SaveSettings(AppSettings{});
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "blocker"));
}

TEST_F(SettingsTest, FallsBackToTheConfigFolder) {
    // With LOCALAPPDATA unset, the path moves to XDG_CONFIG_HOME.
    PelkTest::ScopedEnvironmentVariable noLocalAppData("LOCALAPPDATA", nullptr);
    PelkTest::ScopedEnvironmentVariable config("XDG_CONFIG_HOME", (dir / "config").c_str());
    EXPECT_EQ(SettingsFilePath(), dir / "config/PelkCompress/settings.json");
}

}  // namespace
