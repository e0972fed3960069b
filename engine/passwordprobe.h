// The item an update test-decodes to check a password before it writes anything: adding with a
// password other than the archive's own would leave an archive with two passwords.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/archivesession.h"

namespace PelkArchive {

// The encrypted file that decodes quickest, or nothing when no item is encrypted. Decoding an item
// of a solid block decodes everything before it in the block, so of a block only its first item is
// a candidate (the handler's block property, 7z); without blocks the smallest packed item wins.
// Items with data are preferred: an empty item proves little (ZipCrypto checks one byte).
std::optional<std::uint32_t> PasswordProbeItem(const ArchiveSession& session);

}  // namespace PelkArchive
