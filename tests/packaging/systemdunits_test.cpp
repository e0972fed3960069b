/*
 * Checks the updater's two service and timer pairs in the units folder, one parameter row per
 * pair. systemd-analyze must accept each pair with no output at all, and each service must be a
 * oneshot run with KillMode=process that ends by calling the updater with the row's switch.
 */
#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

const std::filesystem::path kUnits = PELK_TEST_UNITS_FOLDER;

struct UnitCase {
    const char* name;
    const char* service;
    const char* timer;
    const char* updaterSwitch;
};

class UpdaterUnits : public testing::TestWithParam<UnitCase> {};

TEST_P(UpdaterUnits, SystemdAcceptsThemWithoutAWord) {
    const auto& row = GetParam();
    const auto result =
        PelkTest::RunProcess({"systemd-analyze", "verify", "--man=no", (kUnits / row.service).string(),
                              (kUnits / row.timer).string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "") << "unknown keys and other mistakes are only warned about";
}

TEST_P(UpdaterUnits, OneRunPerStartThatLeavesTheInstallerRunning) {
    const auto& row = GetParam();
    const auto service = PelkTest::ReadFile(kUnits / row.service);
    EXPECT_NE(service.find("\nType=oneshot\n"), std::string::npos);
    EXPECT_NE(service.find("\nKillMode=process\n"), std::string::npos);
    // The switch must be followed at once by the line's end, so the row /detectupdate does not
    // also match a line ending in /detectupdateloop.
    EXPECT_NE(service.find("/PelkCompressUpdater " + std::string(row.updaterSwitch) + "\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Packaging, UpdaterUnits,
                         testing::Values(UnitCase{"AfterLogon", "PelkCompressUpdater.service",
                                                  "PelkCompressUpdater.timer", "/detectupdate"},
                                         UnitCase{"Periodic", "PelkCompressUpdaterLoop.service",
                                                  "PelkCompressUpdaterLoop.timer", "/detectupdateloop"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
