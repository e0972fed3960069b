// Names of RAR volume sets, in the two schemes archivers write: "name.part1.rar", "name.part2.rar",
// ... (the number's width is kept, "part01", "part001"), and the older "name.rar", "name.r00",
// "name.r01", ..., "name.r99", "name.s00", ... Letter case is ignored when matching and kept when
// naming. Only "/" separates components.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// The first volume of the set `path` is named as a member of ("name.part3.rar" ->
// "name.part1.rar", "name.r04" -> "name.rar"), when that first volume exists as a regular file
// (links followed); nullopt for any other name, and when the first volume is missing. A first
// volume answers itself.
std::optional<std::filesystem::path> FirstRarVolumePath(const std::filesystem::path& path);

// The name of the volume after `volume` in its set: "name.part9.rar" -> "name.part10.rar",
// "name.rar" -> "name.r00", "name.r99" -> "name.s00"; empty when the name has no successor.
std::filesystem::path NextRarVolumePath(const std::filesystem::path& volume);

// The name of the set `volume` belongs to by the newer scheme, without part and extension
// ("name.part3.rar" -> "name"); empty for any other name.
std::string RarPartSetName(const std::filesystem::path& volume);

// `first` and the volumes that follow it by name, in order, for as long as they exist as regular
// files.
std::vector<std::filesystem::path> RarVolumeSet(const std::filesystem::path& first);

}  // namespace Platform
