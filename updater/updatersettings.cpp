/*
 * Holds the updater's settings: built once from build-time macros, unless ReplaceUpdaterSettings
 * has stored a replacement, which Settings then returns instead.
 */
#include "updater/updatersettings.h"

#include <optional>
#include <sstream>

#include "platform/text/utf.h"

namespace PelkUpdater {

namespace {

std::optional<UpdaterSettings>& Replacement() {
    static std::optional<UpdaterSettings> replacement;
    return replacement;
}

// The elevation command is one build setting; its words are separated by blanks.
std::vector<std::string> Words(const std::string& text) {
    // Splits on whitespace with no quoting, so no word can contain a blank.
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

}  // namespace

UpdaterSettings BuildSettings() {
    UpdaterSettings settings;
    settings.serviceHost = PELK_UPDATE_HOST;
    settings.publisher = Platform::WideFromUtf8(PELK_UPDATE_PUBLISHER);
    settings.extraCaFile = PELK_UPDATE_CA_FILE;
    settings.maxPackageBytes = PELK_UPDATE_MAX_PACKAGE_BYTES;
    settings.elevationCommand = Words(PELK_UPDATE_ELEVATION_COMMAND);
    return settings;
}

const UpdaterSettings& Settings() {
    static const UpdaterSettings built = BuildSettings();
    // The replacement is looked up on every call, so one stored later takes effect for later
    // calls; the built settings themselves never change.
    const auto& replacement = Replacement();
    return replacement ? *replacement : built;
}

void ReplaceUpdaterSettings(UpdaterSettings settings) {
    Replacement() = std::move(settings);
}

}  // namespace PelkUpdater
