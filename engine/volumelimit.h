// How many volumes a split archive may have. A numbered volume name has three digits, so a set
// ends at name.999: a writer that went on would name volumes that no reader takes for part of the
// set, and a set of a thousand files would not open under the usual limit of open files either.
// Pure rules, shared by the engine's checks and the compression dialog's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace PelkArchive {

constexpr std::uint32_t kMaxVolumeCount = 999;

// The English refusal of the engine (code InvalidArgument).
constexpr wchar_t kTooManyVolumesMessage[] = L"Volume size too small: more than 999 volumes would be needed";

// Volumes that `bytes` fill at `volumeSize` bytes each: at least one; one for a volume size of 0.
std::uint64_t VolumesNeeded(std::uint64_t bytes, std::uint64_t volumeSize);

// True when splitting is asked for (a volume size other than 0) and `bytes` would need more than
// kMaxVolumeCount volumes. The estimate takes the input size for the output size: compression
// usually shrinks it, and the volume writer refuses the volume after the last anyway.
bool ExceedsVolumeLimit(std::uint64_t bytes, std::uint64_t volumeSize);

// Bytes of the regular files among `sources` and below the folders among them. Links are not
// followed; what cannot be read counts nothing.
std::uint64_t SourceBytes(const std::vector<std::filesystem::path>& sources);

}  // namespace PelkArchive
