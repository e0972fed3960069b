#include "uninstaller/selfdelete.h"

#include "platform/system/spawn.h"
#include "uninstaller/uninstallersettings.h"

namespace PelkUninstaller {

bool StartSelfDelete(const std::filesystem::path& installDirectory) {
    const auto& shell = Settings().shell;
    // "$0" names the script in the shell's messages; "$1" is the folder.
    return Platform::SpawnDetached(
               {shell.string(), "-c", kSelfDeleteScript, "PelkunInstall-remove", installDirectory.string()})
        .Started();
}

}  // namespace PelkUninstaller
