// One update run: the check (ask the service, compare versions) and, for a newer version, the
// package phase (download, verify, put in place, record, hand to the installer). Each step writes
// its line to the updater log; the texts are fixed, since readers of the log parse them.
#pragma once

#include <filesystem>
#include <string>

#include "updater/updateinfo.h"

namespace PelkUpdater {

inline constexpr char kCheckPath[] = "/api/v1/checkupdates";
inline constexpr char kCheckRequestBody[] = R"({ "clientType":"pelkcompress_pc","channel":"ornu"})";

// http://host[:port]/api/v1/checkupdates for the service in Settings().
std::wstring CheckUrl();

// The whole run for the install folder this program lives in; false when that cannot be read.
bool RunUpdateCheck();

// The whole run for `installDirectory`. True when no update is needed, when the main program runs
// and the package stays cached, or when the installer was started.
bool RunUpdateCheckFor(const std::filesystem::path& installDirectory);

// The package phase alone, for a newer version the check found.
bool RunPackagePhase(const UpdateInfo& info, const std::filesystem::path& installDirectory);

}  // namespace PelkUpdater
