// Where the running program lives: the folder deliverables and the engine library are found in.
#pragma once

#include <filesystem>

namespace Platform {

// The running executable (/proc/self/exe), or an empty path when it cannot be read.
std::filesystem::path ExecutablePath();
std::filesystem::path ExecutableFolder();

// The file of the shared object that contains `address` (dladdr), for code inside a library.
std::filesystem::path ModulePathOf(const void* address);

}  // namespace Platform
