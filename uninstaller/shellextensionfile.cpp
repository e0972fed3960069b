/*
 * Removes the shell extension library by renaming it to a parking name and unlinking that,
 * retrying the rename while it fails for another reason than a missing path.
 */
#include "uninstaller/shellextensionfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

#include "platform/system/deliverables.h"

namespace PelkUninstaller {

namespace {

constexpr int kMoveAttempts = 20;
constexpr std::chrono::milliseconds kMoveInterval{100};

}  // namespace

void RemoveShellExtensionFile(const std::filesystem::path& installDirectory) {
    const auto library = installDirectory / Platform::Deliverables::kShellExtension;
    const auto parking = std::filesystem::path(library.string() + ".delete");
    struct stat status {};
    // A missing library ends the call at once, before any leftover parking file is touched.
    if (::lstat(library.c_str(), &status) != 0) return;
    ::unlink(parking.c_str());
    for (int attempt = 1; attempt <= kMoveAttempts; ++attempt) {
        if (::rename(library.c_str(), parking.c_str()) == 0) {
            ::unlink(parking.c_str());
            return;
        }
        if (errno == ENOENT || errno == ENOTDIR) return;
        // No sleep follows the last attempt, so the wait before the in-place unlink is at most 19
        // × 100 ms.
        if (attempt < kMoveAttempts) std::this_thread::sleep_for(kMoveInterval);
    }
    // Not movable (a read-only folder): removing in place fails the same way, but costs nothing.
    ::unlink(library.c_str());
}

}  // namespace PelkUninstaller
