/*
 * Picks the format from the lower-cased last extension alone: "Backup.ZIP" gives Zip, and
 * "a.tar.7z" gives SevenZip.
 */
#include "engine/newarchiveformat.h"

#include "engine/runtimestate.h"
#include "platform/text/utf.h"

namespace PelkArchive {

std::optional<ArchiveFormat> NewArchiveFormatFromName(const std::filesystem::path& name) {
    const std::wstring extension = LowerCase(Platform::WideFromPath(name.extension()));
    if (extension == L".zip") return ArchiveFormat::Zip;
    if (extension == L".7z") return ArchiveFormat::SevenZip;
    return std::nullopt;
}

}  // namespace PelkArchive
