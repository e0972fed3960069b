// Encrypted RAR items and the libarchive decoder. Libarchive reads the headers of encrypted RAR
// archives but not their data: it decodes encrypted bytes as if they were plain and ends with a
// format error or wrong contents, whatever password it is given. So such items are refused before
// anything is written; asking for another password could never help, hence not WrongPassword.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/archivesession.h"
#include "engine/archivetypes.h"

namespace PelkArchive {

// The message of the refusal; the windows show their own sentence for it.
constexpr wchar_t kEncryptedRarMessage[] = L"The archive is encrypted and cannot be extracted here";

// Code Unsupported (3) with kEncryptedRarMessage when the names of `session` are encrypted or any
// item of `indices` (ascending; empty for every item) is; success otherwise.
ArchiveError RefuseEncryptedRarItems(const ArchiveSession& session,
                                     const std::vector<std::uint32_t>& indices);

}  // namespace PelkArchive
