#include "engine/volumenames.h"

#include <system_error>

namespace PelkArchive {

bool IsNumberedVolumeName(const std::filesystem::path& path) {
    const std::string extension = path.extension().native();
    if (extension.size() != 4 || extension[0] != '.') return false;
    for (size_t i = 1; i < 4; ++i) {
        if (extension[i] < '0' || extension[i] > '9') return false;
    }
    return extension != ".000";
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
