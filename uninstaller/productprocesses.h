// Stopping the product's running programs before their files are removed.
#pragma once

#include <filesystem>

namespace PelkUninstaller {

// Ends every process whose executable is one of the product's programs (by exact file name) and
// lies in `installDirectory`: a program of that name elsewhere, this process and its parent are
// left alone. Each is asked to end (SIGTERM), given the settings' grace time, then killed; the
// call returns once all have ended (or a last short wait ran out), so their files can go.
void StopProductProcesses(const std::filesystem::path& installDirectory);

}  // namespace PelkUninstaller
