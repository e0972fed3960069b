// Removing the product's entry from the list of installed programs.
#pragma once

namespace PelkUninstaller {

// Deletes the uninstall entry under HKEY_CURRENT_USER (where the per-user install writes it) and
// HKEY_LOCAL_MACHINE: subkeys from the last to the first, each emptied depth first, then the key.
void DeleteUninstallEntry();

}  // namespace PelkUninstaller
