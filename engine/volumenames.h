// Numbered volume names: "name.001", "name.002", ... A numbered extension is "." and exactly three
// digits, never ".000". The rules live in platform/ (the shell extension applies them too); the
// engine names them as its own.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/naming/archivenames.h"

namespace PelkArchive {

using Platform::FirstVolumePath;
using Platform::IsNumberedVolumeName;
using Platform::IsVolumeSetMember;

// The first file of a new archive written to `archivePath`: the archive itself, or, cut into
// volumes of `volumeSize` bytes, its first volume "NAME.001".
std::filesystem::path FirstWrittenFile(const std::filesystem::path& archivePath, std::uint64_t volumeSize);

}  // namespace PelkArchive
