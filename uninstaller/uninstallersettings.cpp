/*
 * Holds one process-wide settings object, built on first use with the report host and device key
 * from build-time macros. Once ReplaceUninstallerSettings has stored a replacement, Settings
 * returns that instead.
 */
#include "uninstaller/uninstallersettings.h"

#include <optional>

namespace PelkUninstaller {

namespace {

std::optional<UninstallerSettings>& Replacement() {
    static std::optional<UninstallerSettings> replacement;
    return replacement;
}

}  // namespace

UninstallerSettings BuildSettings() {
    UninstallerSettings settings;
    settings.reportHost = PELK_REPORT_HOST;
    settings.deviceKey = PELK_REPORT_DEVICE_KEY;
    return settings;
}

const UninstallerSettings& Settings() {
    static const UninstallerSettings built = BuildSettings();
    const auto& replacement = Replacement();
    return replacement ? *replacement : built;
}

void ReplaceUninstallerSettings(UninstallerSettings settings) {
    Replacement() = std::move(settings);
}

}  // namespace PelkUninstaller
