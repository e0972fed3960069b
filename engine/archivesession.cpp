#include "engine/archivesession.h"

#include <algorithm>

namespace PelkArchive {

ArchiveFormat ArchiveSession::UpdateFormat() const {
    return LowerCase(formatName) == L"zip" ? ArchiveFormat::Zip : ArchiveFormat::SevenZip;
}

bool ArchiveSession::HasEncryptedItems(const std::vector<std::uint32_t>& indices) const {
    return std::any_of(items.begin(), items.end(), [&](const ArchiveItem& item) {
        const bool listed =
            indices.empty() || std::find(indices.begin(), indices.end(), item.index) != indices.end();
        return listed && item.isEncrypted;
    });
}

void ArchiveSession::CloseArchive() {
    if (archive_) archive_->Close();
    archive_.Reset();
    stream_.Reset();
    splitStream_.Reset();
    if (splitArchive_) splitArchive_->Close();
    splitArchive_.Reset();
}

}  // namespace PelkArchive
