/*
 * Wraps dlopen, dlsym and dlclose in a move-only owner of one handle. When dlopen fails, Load
 * keeps the loader's text and sets a Win32-style last error, which it derives by reading the ELF
 * headers of the file and of the running program. Load and move assignment unload any held library
 * first, so each object holds at most one handle.
 */
#include "platform/system/dynamiclibrary.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/win32/lasterror.h"

namespace Platform {

namespace {

struct ElfHeaderRead {
    int error = 0;                     // errno of opening or reading the file
    std::optional<ElfW(Ehdr)> header;  // empty when the file is too short
};

ElfHeaderRead ReadElfHeader(const char* path) {
    ElfHeaderRead result;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    ElfW(Ehdr) header;
    const ssize_t count = ::pread(fd, &header, sizeof header, 0);
    if (count < 0) result.error = errno;
    // A short read leaves header empty with error 0, which the caller reports as a bad format
    // rather than an open failure.
    if (count == static_cast<ssize_t>(sizeof header)) result.header = header;
    ::close(fd);
    return result;
}

// The library must carry the ELF magic, be a shared object (ET_DYN), and match the program's word
// size, byte order and machine.
bool SameKind(const ElfW(Ehdr) & library, const ElfW(Ehdr) & program) {
    return std::memcmp(library.e_ident, ELFMAG, SELFMAG) == 0 &&
           library.e_ident[EI_CLASS] == program.e_ident[EI_CLASS] &&
           library.e_ident[EI_DATA] == program.e_ident[EI_DATA] && library.e_machine == program.e_machine &&
           library.e_type == ET_DYN;
}

// dlopen says why only in words; the file itself tells the cause apart.
DWORD LoadFailureCode(const std::filesystem::path& path) {
    if (!path.has_parent_path()) return ERROR_MOD_NOT_FOUND;  // searched for, not opened as a file
    const ElfHeaderRead library = ReadElfHeader(path.c_str());
    if (library.error != 0) return Win32ErrorFromErrno(library.error);
    const ElfHeaderRead program = ReadElfHeader("/proc/self/exe");
    // When the program's own header cannot be read, only a missing library header counts as a bad
    // format.
    if (!library.header || (program.header && !SameKind(*library.header, *program.header)))
        return ERROR_BAD_EXE_FORMAT;
    return ERROR_MOD_NOT_FOUND;
}

// glibc starts its text with the path it was given; the caller names the path itself.
std::string ReasonWithoutPath(std::string text, const std::filesystem::path& path) {
    const std::string prefix = path.native() + ": ";
    // Example: for the path /a/b.so, the text "/a/b.so: x" becomes "x"; text without that exact
    // prefix is kept whole.
    if (text.starts_with(prefix)) text.erase(0, prefix.size());
    return text;
}

}  // namespace

DynamicLibrary::~DynamicLibrary() {
    Unload();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), loadError_(std::move(other.loadError_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        // This object's handle is released before it takes over the other's. The self check keeps
        // a self-move from closing the very handle it would keep.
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
    // dlerror may return null, and a fixed text then stands in.
    const char* text = ::dlerror();
    loadError_ = ReasonWithoutPath(text ? text : "unknown loader error", path);
    SetLastError(LoadFailureCode(path));
    return false;
}

void DynamicLibrary::Unload() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
    // Without a loaded library no lookup is made, and null is returned just as for a missing
    // symbol.
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace Platform
