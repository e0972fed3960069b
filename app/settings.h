// The main program's user settings: one JSON file in the local application-data folder.
// Loading never fails (a missing or damaged file gives the defaults); saving is silent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct AppSettings {
    std::wstring lastDirectory;
    std::int32_t defaultFormat = 1;  // 1 ZIP, 0 7z
    std::int32_t compressionLevel = 2;
    std::int32_t listViewMode = 0;
    std::int32_t windowWidth = 976;
    std::int32_t windowHeight = 640;
};

// $LOCALAPPDATA, else $XDG_CONFIG_HOME, else ~/.config; joined with "PelkCompress/settings.json".
std::filesystem::path SettingsFilePath();

// Any problem (unreadable file, bad JSON, a value of the wrong type, invalid UTF-8) gives all defaults.
AppSettings LoadSettings();

// Writes a temporary file beside the target and renames it over, so a failure midway (a full disk)
// never leaves a damaged file. Failures are ignored.
void SaveSettings(const AppSettings& settings);
