// The uninstaller as a test builds it: the same program, whose report host is a build setting of
// this target (the loopback server), and whose port, tools, pauses and grace time come from
// "uninstaller-test-settings.json" beside the executable, which the test writes. Only this target
// reads that file; the release uninstaller has no such input.
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/system/modulepath.h"
#include "uninstaller/uninstallerentry.h"
#include "uninstaller/uninstallersettings.h"

int main(int argc, char** argv) {
    std::ifstream in(Platform::ExecutableFolder() / "uninstaller-test-settings.json");
    const auto file = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!file.is_object()) return 2;
    auto settings = PelkUninstaller::BuildSettings();
    settings.reportHost = PELK_TEST_REPORT_HOST;
    settings.reportPort = file.value("port", 9);
    settings.pauseScale = file.value("pauseScale", 1.0);
    settings.processGrace = std::chrono::milliseconds(file.value("processGraceMs", 5000));
    settings.systemctl = file.value("systemctl", std::string());
    settings.updateDesktopDatabase = file.value("updateDesktopDatabase", std::string());
    settings.identifyDisk = file.value("identifyDisk", std::string("/dev/sda"));
    PelkUninstaller::ReplaceUninstallerSettings(settings);
    return PelkUninstaller::RunUninstallerProgram(argc, argv);
}
