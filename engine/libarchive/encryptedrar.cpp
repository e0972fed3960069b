/*
 * Refuses with code Unsupported when the session's names are encrypted or any requested item is
 * encrypted; otherwise returns success.
 */
#include "engine/libarchive/encryptedrar.h"

namespace PelkArchive {

ArchiveError RefuseEncryptedRarItems(const ArchiveSession& session,
                                     const std::vector<std::uint32_t>& indices) {
    if (session.namesEncrypted || session.HasEncryptedItems(indices))
        return {ArchiveErrorCode::Unsupported, 0, kEncryptedRarMessage};
    return {};
}

}  // namespace PelkArchive
