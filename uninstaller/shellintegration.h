// Removing the product's file-manager integration: the handler's registration and the product's
// static verbs in the registry (both hives), and the files that make the desktop offer the
// product (the menu provider link, the MIME associations, the icons).
#pragma once

#include <string>
#include <vector>

namespace PelkUninstaller {

// The ZIP program identifiers whose verbs are cleaned, read once before anything is deleted:
// "CompressedFolder"; the current ProgId of ".zip" (the user's choice, else the user's class,
// else the merged view's) unless empty or "CompressedFolder"; the recorded "ZipProgId" unless
// empty, "CompressedFolder" or the one before.
std::vector<std::wstring> ZipProgIds();

// Deletes every key of the integration under HKEY_CURRENT_USER and then HKEY_LOCAL_MACHINE (a
// missing key, hive or right is no error) and announces the change.
void RemoveShellIntegrationKeys(const std::vector<std::wstring>& zipProgIds);

// Removes the desktop's files of the integration: the menu provider's link, the desktop file ID
// from every association line of mimeapps.list (a line left empty goes), the icons.
void RemoveDesktopIntegrationFiles();

// Takes `desktopId` out of the association lists of a mimeapps.list text; a line, then a section,
// left without entries is dropped. Every other line stays as it was.
std::string WithoutAssociations(const std::string& mimeappsList, const std::string& desktopId);

}  // namespace PelkUninstaller
