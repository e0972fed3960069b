// The installed version and how two version texts compare.
#pragma once

#include <filesystem>
#include <string>

namespace PelkUpdater {

// -1 when `installed` is older than `latest`, 0 when equal, +1 when newer. Each run of decimal
// digits is one component, everything else only separates ("v2.0-beta3" is 2, 0, 3); a missing
// component counts as 0, so 1.2 equals 1.2.0. A component too large for 32 bits stays at the
// largest value instead of wrapping around.
int CompareVersions(const std::wstring& installed, const std::wstring& latest);

// What PelkVersion.so in `installDirectory` reports, "0.0.0.0" when it cannot say.
std::wstring GetCurrentVersion(const std::filesystem::path& installDirectory);

}  // namespace PelkUpdater
