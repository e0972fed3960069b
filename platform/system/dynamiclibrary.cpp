#include "platform/system/dynamiclibrary.h"

#include <dlfcn.h>

#include <utility>

#include "platform/win32/lasterror.h"

namespace Platform {

namespace {
constexpr DWORD kErrorModNotFound = 126;
}

DynamicLibrary::~DynamicLibrary() {
    Unload();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), loadError_(std::move(other.loadError_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        handle_ = std::exchange(other.handle_, nullptr);
        loadError_ = std::move(other.loadError_);
    }
    return *this;
}

bool DynamicLibrary::Load(const std::filesystem::path& path) {
    Unload();
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) {
        loadError_.clear();
        return true;
    }
    const char* text = ::dlerror();
    loadError_ = text ? text : "unknown loader error";
    SetLastError(kErrorModNotFound);
    return false;
}

void DynamicLibrary::Unload() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace Platform
