#include "engine/volumenames.h"

#include <system_error>

#include "platform/naming/archivenames.h"

namespace PelkArchive {

bool IsNumberedVolumeName(const std::filesystem::path& path) {
    return Platform::IsNumberedVolumeName(path);
}

std::filesystem::path FirstVolumePath(const std::filesystem::path& path) {
    if (!IsNumberedVolumeName(path)) return path;
    return std::filesystem::path(path).replace_extension(".001");
}

bool IsVolumeSetMember(const std::filesystem::path& path) {
    if (!IsNumberedVolumeName(path)) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(FirstVolumePath(path), error) && !error;
}

std::filesystem::path FirstWrittenFile(const std::filesystem::path& archivePath, std::uint64_t volumeSize) {
    if (volumeSize == 0) return archivePath;
    std::filesystem::path first = archivePath;
    first += ".001";
    return first;
}

}  // namespace PelkArchive
