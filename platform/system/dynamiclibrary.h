// LoadLibraryExW / GetProcAddress / FreeLibrary over dlopen. The library is opened with
// RTLD_NOW | RTLD_LOCAL so that a broken dependency fails at load time and its symbols stay private.
#pragma once

#include <filesystem>
#include <string>

namespace Platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // On failure the last error is ERROR_MOD_NOT_FOUND and LoadError() holds the loader's text.
    bool Load(const std::filesystem::path& path);
    void Unload();
    bool IsLoaded() const { return handle_ != nullptr; }
    void* Symbol(const char* name) const;
    const std::string& LoadError() const { return loadError_; }

    template <typename Function>
    Function Resolve(const char* name) const {
        return reinterpret_cast<Function>(Symbol(name));
    }

private:
    void* handle_ = nullptr;
    std::string loadError_;
};

}  // namespace Platform
