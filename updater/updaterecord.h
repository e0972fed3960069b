// The update record "updatecfg.ini" in the cache folder: what was downloaded, for the installer
// and later tools (nothing in this system reads it back).
#pragma once

#include <filesystem>
#include <string>

#include "updater/updateinfo.h"

namespace PelkUpdater {

inline constexpr char kUpdateRecordFileName[] = "updatecfg.ini";

// False for a value that cannot stand in a line of the record (CR, LF or NUL): such an answer is
// refused as a whole rather than written in part or split into other keys.
bool CanBeRecorded(const UpdateInfo& info);

// Section [update], keys latestVersion, downloadUrl, installerPath, md5 (as received) and
// forceUpdate ("1" or "0"), in that order; other keys and sections of the file are kept.
bool WriteUpdateRecord(const std::filesystem::path& cacheDirectory, const UpdateInfo& info,
                       const std::filesystem::path& installerPath);

}  // namespace PelkUpdater
