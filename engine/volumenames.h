// Numbered volume names: "name.001", "name.002", ... A numbered extension is "." and exactly three
// digits, never ".000". RAR volume sets have their own names (platform/naming/rarvolumenames.h). The rules
// live in platform/ (the shell extension applies them too); the engine names them as its own.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/naming/archivenames.h"
#include "platform/naming/rarvolumenames.h"

namespace PelkArchive {

using Platform::FirstVolumePath;
using Platform::IsNumberedVolumeName;
using Platform::IsVolumeSetMember;
using Platform::RarVolumeSet;

// The file an archive named `path` is opened from: the first volume of the numbered set or of the
// RAR volume set it is a member of, otherwise `path` itself.
std::filesystem::path OpeningPath(const std::filesystem::path& path);

// The first file of a new archive written to `archivePath`: the archive itself, or, cut into
// volumes of `volumeSize` bytes, its first volume "NAME.001".
std::filesystem::path FirstWrittenFile(const std::filesystem::path& archivePath, std::uint64_t volumeSize);

}  // namespace PelkArchive
