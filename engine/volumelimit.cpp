/*
 * Estimates whether a split archive would need more than kMaxVolumeCount volumes. SourceBytes sums
 * the regular files under the sources without following links, and ExceedsVolumeLimit divides that
 * sum by the volume size through VolumesNeeded.
 */
#include "engine/volumelimit.h"

#include <system_error>

namespace PelkArchive {

namespace {

std::uint64_t RegularFileBytes(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    // is_regular_file follows links, so the is_symlink test keeps a link to a file from counting;
    // any error counts 0.
    if (!entry.is_regular_file(error) || entry.is_symlink(error)) return 0;
    const std::uint64_t size = entry.file_size(error);
    return error ? 0 : size;
}

}  // namespace

std::uint64_t VolumesNeeded(std::uint64_t bytes, std::uint64_t volumeSize) {
    if (volumeSize == 0 || bytes == 0) return 1;
    // Rounds up: 2500 bytes at 1000 per volume give 2 + 1 = 3.
    return bytes / volumeSize + (bytes % volumeSize != 0 ? 1 : 0);
}

bool ExceedsVolumeLimit(std::uint64_t bytes, std::uint64_t volumeSize) {
    // For example, 1,000,000 bytes at 1000 per volume need 1000 volumes, one over the limit.
    return volumeSize != 0 && VolumesNeeded(bytes, volumeSize) > kMaxVolumeCount;
}

std::uint64_t SourceBytes(const std::vector<std::filesystem::path>& sources) {
    std::uint64_t total = 0;
    for (const auto& source : sources) {
        std::error_code error;
        const std::filesystem::directory_entry top(source, error);
        // A source whose entry cannot be read adds nothing.
        if (error) continue;
        // Files and links to folders go through RegularFileBytes, which gives a link 0.
        if (!top.is_directory(error) || top.is_symlink(error)) {
            total += RegularFileBytes(top);
            continue;
        }
        const auto options = std::filesystem::directory_options::skip_permission_denied;
        // An error ends this folder's walk, and the bytes counted so far stay.
        for (std::filesystem::recursive_directory_iterator it(source, options, error), end;
             !error && it != end; it.increment(error))
            total += RegularFileBytes(*it);
    }
    return total;
}

}  // namespace PelkArchive
