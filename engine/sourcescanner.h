// Collecting the files and folders to write into an archive.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/archivetypes.h"

namespace PelkArchive {

// One file or folder to be written.
struct SourceItem {
    std::filesystem::path fullPath;  // absolute
    std::wstring archiveName;        // path inside the archive, "/" separated
    std::uint64_t size = 0;
    std::uint32_t attributes = 0;  // Windows attributes with the POSIX mode in the high 16 bits
    FILETIME created{};
    FILETIME accessed{};
    FILETIME modified{};
    bool isDirectory = false;
};

struct ScanResult {
    std::vector<SourceItem> items;
    ArchiveError error;
};

// Each source becomes an entry named after its last component; a folder is followed by everything
// below it, folders before their contents. Symbolic links are never followed and never stored: they
// are reported through onMessage and skipped, as are special files (FIFOs, sockets, devices) and
// entries that cannot be read. The first source that does not exist or cannot be read ends the scan
// with an error.
ScanResult ScanSources(const std::vector<std::filesystem::path>& sources, const TaskCallbacks& callbacks);

}  // namespace PelkArchive
