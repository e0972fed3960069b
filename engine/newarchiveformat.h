// The format a new archive is written in when only its file name says which.
#pragma once

#include <filesystem>
#include <optional>

#include "engine/archivetypes.h"

namespace PelkArchive {

// Zip for a name ending in ".zip", SevenZip for one ending in ".7z", in any letter case; nothing
// for any other name, so that each caller keeps its own default.
std::optional<ArchiveFormat> NewArchiveFormatFromName(const std::filesystem::path& name);

}  // namespace PelkArchive
