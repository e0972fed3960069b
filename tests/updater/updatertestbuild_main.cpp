// The updater as a test builds it: the same program, whose service host and publisher are build
// settings of this target (the loopback server, the test publisher), and whose port, CA file,
// time-outs, process list and elevation command come from "updater-test-settings.json" beside
// the executable, which the test writes. Only this target reads that file; the release updater
// has no such input.
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/system/modulepath.h"
#include "platform/text/utf.h"
#include "updater/updaterentry.h"
#include "updater/updatersettings.h"

namespace {

PelkUpdater::UpdaterSettings TestSettings(const nlohmann::json& file) {
    auto settings = PelkUpdater::BuildSettings();
    settings.serviceHost = PELK_TEST_UPDATE_HOST;
    settings.publisher = Platform::WideFromUtf8(PELK_TEST_UPDATE_PUBLISHER);
    settings.servicePort = file.value("port", 80);
    settings.extraCaFile = file.value("caFile", std::string());
    settings.connectTimeout = std::chrono::milliseconds(file.value("connectTimeoutMs", 5000));
    settings.stallTimeout = std::chrono::milliseconds(file.value("stallTimeoutMs", 30000));
    settings.processRoot = file.value("processRoot", std::string("/proc"));
    settings.elevationCommand = file.value("elevationCommand", std::vector<std::string>());
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    std::ifstream in(Platform::ExecutableFolder() / "updater-test-settings.json");
    const auto file = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!file.is_object()) return 2;
    PelkUpdater::ReplaceUpdaterSettings(TestSettings(file));
    return PelkUpdater::RunUpdaterProgram(argc, argv);
}
