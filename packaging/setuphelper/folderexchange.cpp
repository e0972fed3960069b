#include "packaging/setuphelper/folderexchange.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace PelkSetup {

int ExchangeFolders(const std::filesystem::path& first, const std::filesystem::path& second) {
#ifndef RENAME_EXCHANGE
    constexpr unsigned RENAME_EXCHANGE = 1u << 1;
#endif
    // Through the system call: the C library's wrapper is missing from older releases.
    const long result =
        syscall(SYS_renameat2, AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE);
    return result == 0 ? 0 : errno;
}

}  // namespace PelkSetup
