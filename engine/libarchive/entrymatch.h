// Pairs the entries a second decoder reads with the items the engine library listed for the same
// archive. Both walk the archive's headers in order, so the entry after the last matched item is
// normally the next item; the name confirms it, and an entry the listing does not have (or lists
// elsewhere) is found by name further on or left unmatched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/archivetypes.h"
#include "engine/itemlist.h"

namespace PelkArchive {

// Whether two item paths name the same item: equal after "\" became "/" and trailing "/" were
// dropped.
bool SameItemPath(std::wstring_view listed, std::wstring_view decoded);

// The index in `items` of the decoder's entry `decodedPath`, looking from position `next` on:
// `next` itself when its path matches or the decoder could not name the entry (empty path),
// otherwise the first later item of that path; nullopt when there is none.
std::optional<std::uint32_t> MatchListedItem(const ItemList& items, std::uint32_t next,
                                             std::wstring_view decodedPath);

}  // namespace PelkArchive
