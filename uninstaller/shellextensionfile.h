// Removing the shell extension library from the install folder.
#pragma once

#include <filesystem>

namespace PelkUninstaller {

// A file manager may hold the library loaded. It is first moved to its parking name
// ("PelkCompressShellExt.so.delete", a leftover one removed before) and removed from there, up to
// 20 attempts 100 ms apart while the move fails for another reason than a missing file. A process
// that has the library loaded keeps its mapping; the name is gone at once.
void RemoveShellExtensionFile(const std::filesystem::path& installDirectory);

}  // namespace PelkUninstaller
