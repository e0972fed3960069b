// Numbered volume names: "name.001", "name.002", ... A numbered extension is "." and exactly three
// digits, never ".000". Shared with the front ends, which name extraction folders with them.
#pragma once

#include <cstdint>
#include <filesystem>

namespace PelkArchive {

bool IsNumberedVolumeName(const std::filesystem::path& path);
// For a numbered name, the same name ending ".001"; any other path unchanged.
std::filesystem::path FirstVolumePath(const std::filesystem::path& path);
// A numbered name whose ".001" is an existing regular file (a status error counts as false).
bool IsVolumeSetMember(const std::filesystem::path& path);
// The first file of a new archive written to `archivePath`: the archive itself, or, cut into
// volumes of `volumeSize` bytes, its first volume "NAME.001".
std::filesystem::path FirstWrittenFile(const std::filesystem::path& archivePath, std::uint64_t volumeSize);

}  // namespace PelkArchive
