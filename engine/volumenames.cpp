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

}  // namespace PelkArchive
