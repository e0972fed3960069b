/*
 * Runs the uninstall steps in a fixed order, in two variants. The interactive run interleaves the
 * removal steps with ReportRange, which reports each value of a range and then sleeps for a scaled
 * pause. The silent run calls the same removal steps without progress or report and, unlike the
 * interactive run, also removes the install folder. Both stop the product's processes before
 * removing anything.
 */
#include "uninstaller/uninstallsequence.h"

#include <thread>

#include "uninstaller/installfolder.h"
#include "uninstaller/productprocesses.h"
#include "uninstaller/shellextensionfile.h"
#include "uninstaller/shellintegration.h"
#include "uninstaller/shortcuts.h"
#include "uninstaller/uninstallentry.h"
#include "uninstaller/uninstallersettings.h"
#include "uninstaller/uninstallreport.h"
#include "uninstaller/updaterremoval.h"

namespace PelkUninstaller {

namespace {

// Reports `first` to `last`, pausing `pause` after each: the pauses pace the bar.
void ReportRange(Pelk::PelkIProgress& progress, int first, int last, int pause) {
    // The pause is in milliseconds times pauseScale: 30 with a scale of 0.5 sleeps 15 ms after
    // each value, and a scale of 0 skips sleeping. At scale 1, the ranges 1-49 take 19·30 + 10·30
    // + 20·50 = 1870 ms.
    const auto scaled = std::chrono::duration<double, std::milli>(pause * Settings().pauseScale);
    for (int value = first; value <= last; ++value) {
        progress.ReportProgress(value);
        if (scaled.count() > 0) std::this_thread::sleep_for(scaled);
    }
}

void RemoveShellIntegration() {
    // Read before anything is deleted: the recorded ProgId lives in a key that goes.
    const auto progIds = ZipProgIds();
    RemoveShellIntegrationKeys(progIds);
    RemoveDesktopIntegrationFiles();
}

}  // namespace

void RunInteractiveUninstall(const std::filesystem::path& installDirectory, Pelk::PelkIProgress& progress) {
    ReportRange(progress, 1, 19, 30);
    ReportRange(progress, 20, 29, 30);
    ReportRange(progress, 30, 49, 50);
    StopProductProcesses(installDirectory);
    // The result is ignored. The version is read from the install folder, which this sequence
    // leaves in place.
    SendUninstallReport(installDirectory);
    RemoveShellIntegration();
    RemoveShellExtensionFile(installDirectory);
    RemoveUpdater(installDirectory);
    ReportRange(progress, 50, 69, 30);
    ReportRange(progress, 70, 79, 30);
    RemoveDesktopShortcut();
    RemoveStartMenuFolder();
    ReportRange(progress, 80, 89, 30);
    DeleteUninstallEntry();
    ReportRange(progress, 90, 99, 30);
    // 100 is reported on its own because the last range stops at 99.
    progress.ReportProgress(100);
    progress.ReportFinished(1);
}

void RunSilentUninstall(const std::filesystem::path& installDirectory, bool removeWholeFolder) {
    StopProductProcesses(installDirectory);
    RemoveShellIntegration();
    RemoveShellExtensionFile(installDirectory);
    RemoveUpdater(installDirectory);
    RemoveDesktopShortcut();
    RemoveStartMenuFolder();
    // The folder goes before the uninstall entry is deleted.
    RemoveInstallFolder(installDirectory, removeWholeFolder);
    DeleteUninstallEntry();
}

}  // namespace PelkUninstaller
