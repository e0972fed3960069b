// The two uninstall sequences. Every step ignores its own failures; a sequence always runs to
// its end. Files are removed only after the product's processes have ended.
#pragma once

#include <filesystem>

#include "uninstaller/pelkiprogress.h"

namespace PelkUninstaller {

// The interactive sequence (on the window's worker thread): progress 1-49 paced, processes,
// report, shell integration, shell extension library, updater, progress 50-79, desktop shortcut,
// start-menu folder, progress 80-89, uninstall entry, progress 90-100, then ReportFinished(1). The
// install folder is left to the self-delete after the window has closed.
void RunInteractiveUninstall(const std::filesystem::path& installDirectory, Pelk::PelkIProgress& progress);

// The silent sequence (on the main thread, no progress, no report): processes, shell integration,
// shell extension library, updater, desktop shortcut, start-menu folder, install folder (whole
// only when `removeWholeFolder`, see MayRemoveWholeFolder), uninstall entry.
void RunSilentUninstall(const std::filesystem::path& installDirectory, bool removeWholeFolder);

}  // namespace PelkUninstaller
