/*
 * Finds the running executable through the /proc/self/exe link and a library's file through
 * dladdr. An empty path is returned when neither source answers.
 */
#include "platform/system/modulepath.h"

#include <dlfcn.h>

#include <system_error>

namespace Platform {

std::filesystem::path ExecutablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::filesystem::path ExecutableFolder() {
    return ExecutablePath().parent_path();
}

std::filesystem::path ModulePathOf(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || !info.dli_fname) return {};
    std::error_code error;
    auto path = std::filesystem::canonical(info.dli_fname, error);
    // When the path cannot be made canonical, for example for a file removed since loading, the
    // loader's own name is returned instead of an empty path.
    return error ? std::filesystem::path(info.dli_fname) : path;
}

}  // namespace Platform
