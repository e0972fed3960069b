// Telling the shell that file associations or shell extensions changed. On Windows that is
// SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST) and a WM_SETTINGCHANGE broadcast naming
// "Software\Classes". Here the file-manager side reads the registry on every menu request, so a
// change takes effect at once; the announcement is kept as a counter in the user's hive, which
// anyone (tests, a file manager that caches) can read to see that a change was announced.
#pragma once

#include <cstdint>

namespace Platform {

// Adds one to the counter. A user hive that does not exist is not created for it: with no
// registry there is nothing a reader could have cached.
void AnnounceAssociationChange();

// The number of announcements so far; 0 when the user's hive does not exist.
std::uint64_t AssociationChangeCount();

}  // namespace Platform
