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

    // On failure LoadError() holds the loader's reason (without the path it starts with) and the
    // last error says what the Windows loader would have reported for the same cause:
    //   the error of opening the file itself: ERROR_FILE_NOT_FOUND (2), ERROR_PATH_NOT_FOUND (3),
    //     ERROR_ACCESS_DENIED (5, also for a folder), ...;
    //   ERROR_BAD_EXE_FORMAT (193): the file is not a shared library of this program's kind (not
    //     ELF, too short, or another word size, byte order or machine);
    //   ERROR_MOD_NOT_FOUND (126): anything else, such as a missing dependency or an unresolved
    //     symbol, and every failure of a bare name that the loader searches for.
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
