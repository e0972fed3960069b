// The install folder: whether it may be removed as a whole, and removing it.
//
// The folder is the uninstaller's own, so anyone can make any folder "the install folder" by
// copying the uninstaller into it. It is removed whole only when it is plainly the product's:
// an absolute real folder (not a link, not the root), none of the user's home, XDG user folders
// or configuration folders, no system folder, holding the uninstaller and the main program as
// files. Otherwise only the product's own files are taken out of it and the folder stays.
#pragma once

#include <filesystem>

namespace PelkUninstaller {

bool MayRemoveWholeFolder(const std::filesystem::path& installDirectory);

// True when the Debian package installed the folder (dpkg's file list of "pelkcompress" names it):
// the package manager removes it, and the uninstaller must not take files from under it.
bool IsInstalledByPackageManager(
    const std::filesystem::path& installDirectory,
    const std::filesystem::path& packageFileList = "/var/lib/dpkg/info/pelkcompress.list");

// Removes the product's named files and its skin folder from the folder, nothing else, and the
// folder itself when that left it empty.
void RemoveProductFiles(const std::filesystem::path& installDirectory);

// The whole folder (Pelk::deleteDirectory) when `whole`, else RemoveProductFiles.
void RemoveInstallFolder(const std::filesystem::path& installDirectory, bool whole);

}  // namespace PelkUninstaller
