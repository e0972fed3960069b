// Which members of a numbered volume set (name.001, name.002, ...) are missing, so that a set that
// cannot be read names what to look for instead of calling the archive damaged. A set is read only
// as far as its numbers run without a gap, so a gap and a missing end look alike to the handlers;
// only the files beside it and what the first volume says tell them apart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/archivetypes.h"

namespace PelkArchive {

struct MissingVolumes {
    std::vector<std::wstring> names;  // file names without their folder, in ascending order
    // How many volumes the archive says the set has (a 7z archive's start header gives its size);
    // 0 when it does not say.
    std::uint32_t expectedCount = 0;
    // The set ends before the archive does (a zip archive without its end record): the last name is
    // the volume after the last one present, and later ones may be missing too.
    bool endMissing = false;
};

// The volumes missing from the set `member` belongs to (any numbered name of it; it need not
// exist): every number from .001 up to the highest present that is absent, and, where the archive
// tells, those after it: up to the count a 7z start header implies, or the next one when a zip
// archive's end record is absent. Numbers beyond the end the archive shows (a 7z archive's count,
// a zip end record at the end of the run from .001) are not counted. Empty names when nothing is
// seen missing.
MissingVolumes FindMissingVolumes(const std::filesystem::path& member);

// The error that names them: code NotFound, system code ERROR_FILE_NOT_FOUND, and the message
// "Missing volume: photos.7z.003", "Missing volumes: a.7z.002, a.7z.004 (the set has 4 volumes)"
// or "Missing volume: a.zip.003 and any after it". Runs of three and more numbers are written as
// "first–last" (an en dash).
ArchiveError MissingVolumesError(const MissingVolumes& missing);

// What a front end words itself: the names as the message lists them, and its notes.
struct MissingVolumesText {
    std::wstring names;  // "a.7z.002, a.7z.004" or "a.7z.002–a.7z.009"
    std::uint32_t expectedCount = 0;
    bool endMissing = false;
};

// Read back from an error MissingVolumesError made; nothing for any other error.
std::optional<MissingVolumesText> ReadMissingVolumes(const ArchiveError& error);

}  // namespace PelkArchive
