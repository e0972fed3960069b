// Swapping two folders in one step, so that a reader of either path sees the old tree or the new
// one and never neither: what makes replacing an install folder atomic.
#pragma once

#include <filesystem>

namespace PelkSetup {

// Exchanges the two paths with renameat2(RENAME_EXCHANGE); both must exist on one file system.
// 0 on success, else the errno (EINVAL or ENOSYS where the file system cannot exchange).
int ExchangeFolders(const std::filesystem::path& first, const std::filesystem::path& second);

}  // namespace PelkSetup
