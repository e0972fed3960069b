// Reading the installed version from PelkVersion.so at run time, for the programs that load it
// dynamically (updater, uninstaller). The main program links the library instead.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Platform {

// Loads the library from `folder` (the bare name for an empty folder), calls GetPelkVersion and
// copies the text before unloading. Nothing when the library, its export or its version is missing.
std::optional<std::wstring> ReadInstalledVersion(const std::filesystem::path& folder);

}  // namespace Platform
