/*
 * Maps an archive path to the file to open first, and gives the first file an update writes, which
 * gets ".001" appended when splitting.
 */
#include "engine/volumenames.h"

namespace PelkArchive {

std::filesystem::path OpeningPath(const std::filesystem::path& path) {
    if (IsVolumeSetMember(path)) return FirstVolumePath(path);
    return Platform::FirstRarVolumePath(path).value_or(path);
}

std::filesystem::path FirstWrittenFile(const std::filesystem::path& archivePath, std::uint64_t volumeSize) {
    if (volumeSize == 0) return archivePath;
    std::filesystem::path first = archivePath;
    first += ".001";
    return first;
}

}  // namespace PelkArchive
