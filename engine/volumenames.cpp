#include "engine/volumenames.h"

namespace PelkArchive {

std::filesystem::path FirstWrittenFile(const std::filesystem::path& archivePath, std::uint64_t volumeSize) {
    if (volumeSize == 0) return archivePath;
    std::filesystem::path first = archivePath;
    first += ".001";
    return first;
}

}  // namespace PelkArchive
