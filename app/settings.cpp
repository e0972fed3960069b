#include "app/settings.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/file/fileoperations.h"
#include "platform/text/utf.h"

namespace {

// Strict conversion: an invalid UTF-8 sequence is an error, not an escaped byte.
std::wstring StrictWideFromUtf8(const std::string& text) {
    if (!Platform::IsUtf8(text)) throw std::runtime_error("invalid UTF-8");
    return Platform::WideFromUtf8(text);
}

// A 32-bit integer or an error: a fraction or a number outside the range (a damaged 5000000000,
// which a plain conversion would wrap to 705032704) cannot be read as the field's type.
std::int32_t ReadInteger(const nlohmann::json& object, const char* key, std::int32_t fallback) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return static_cast<std::int32_t>(value);
    } else if (it->is_number_integer()) {
        const auto value = it->get<std::int64_t>();
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(value);
    }
    throw std::out_of_range(key);
}

}  // namespace

std::filesystem::path SettingsFilePath() {
    std::filesystem::path base;
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local) {
        base = local;
    } else if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".config";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return base / "PelkCompress" / "settings.json";
}

AppSettings LoadSettings() {
    const AppSettings defaults;
    try {
        std::ifstream in(SettingsFilePath());
        if (!in) return defaults;
        nlohmann::json root;
        in >> root;  // the first JSON value; anything after it is ignored
        if (!root.is_object()) return defaults;
        AppSettings settings;
        if (const auto it = root.find("lastDirectory"); it != root.end())
            settings.lastDirectory = StrictWideFromUtf8(it->get<std::string>());
        settings.defaultFormat = ReadInteger(root, "defaultFormat", defaults.defaultFormat);
        settings.compressionLevel = ReadInteger(root, "compressionLevel", defaults.compressionLevel);
        settings.listViewMode = ReadInteger(root, "listViewMode", defaults.listViewMode);
        settings.windowWidth = ReadInteger(root, "windowWidth", defaults.windowWidth);
        settings.windowHeight = ReadInteger(root, "windowHeight", defaults.windowHeight);
        return settings;
    } catch (...) {
        return defaults;
    }
}

void SaveSettings(const AppSettings& settings) {
    try {
        const auto path = SettingsFilePath();
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) return;
        // JSON holds only UTF-8: a folder whose name is not (its bytes escaped in our text) is
        // left out rather than written mangled, and the other settings are still saved.
        std::string folder = Platform::Utf8FromWide(settings.lastDirectory);
        if (!Platform::IsUtf8(folder)) folder.clear();
        const nlohmann::json root = {
            {"lastDirectory", folder},
            {"defaultFormat", settings.defaultFormat},
            {"compressionLevel", settings.compressionLevel},
            {"listViewMode", settings.listViewMode},
            {"windowWidth", settings.windowWidth},
            {"windowHeight", settings.windowHeight},
        };
        const auto temporary = path.native() + ".tmp." + std::to_string(::getpid());
        {
            std::ofstream out(temporary, std::ios::trunc);
            out << root.dump(2);
            out.close();
            if (!out) {
                std::filesystem::remove(temporary, error);
                return;
            }
        }
        if (!Platform::MoveFileEx(temporary, path,
                                  Platform::MOVEFILE_REPLACE_EXISTING | Platform::MOVEFILE_WRITE_THROUGH))
            std::filesystem::remove(temporary, error);
    } catch (...) {
        // Saving is best effort.
    }
}
