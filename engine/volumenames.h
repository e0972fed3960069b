// Numbered volume names: "name.001", "name.002", ... A numbered extension is "." and exactly three
// digits, never ".000". Shared with the front ends, which name extraction folders with them.
#pragma once

#include <filesystem>

namespace PelkArchive {

bool IsNumberedVolumeName(const std::filesystem::path& path);
// For a numbered name, the same name ending ".001"; any other path unchanged.
std::filesystem::path FirstVolumePath(const std::filesystem::path& path);
// A numbered name whose ".001" is an existing regular file (a status error counts as false).
bool IsVolumeSetMember(const std::filesystem::path& path);

}  // namespace PelkArchive
