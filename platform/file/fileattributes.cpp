/*
 * Converts POSIX file status into Windows-style attribute words and FILETIMEs, and applies
 * attribute words and modification times back to files by path or through an open descriptor.
 * Times pass through a count of 100-nanosecond ticks shifted by kUnixEpochTicks.
 * AttributesFromMode keeps the raw st_mode in the high 16 bits, and ModeForAttributes reads it
 * back from there. Every failing call stores errno as the thread's last error through Fail and
 * returns false.
 */
#include "platform/file/fileattributes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/win32/lasterror.h"

namespace Platform {

namespace {

// Returns false so that callers can write `return Fail(errno)` or `ok || Fail(errno)` as a single
// expression.
bool Fail(int errnoValue) {
    SetLastErrorFromErrno(errnoValue);
    return false;
}

// Ticks between 1601-01-01 and 1970-01-01.
constexpr Int64 kUnixEpochTicks = 116444736000000000LL;
constexpr Int64 kTicksPerSecond = 10000000;
}  // namespace

UInt64 FileTimeToTicks(FILETIME time) {
    return (static_cast<UInt64>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FileTimeFromTicks(UInt64 ticks) {
    return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

FILETIME FileTimeFromTimespec(const timespec& time) {
    // Example: tv_sec 1 and tv_nsec 250 give 10000000 + 2 + kUnixEpochTicks; nanoseconds below 100
    // are dropped.
    const Int64 ticks =
        static_cast<Int64>(time.tv_sec) * kTicksPerSecond + time.tv_nsec / 100 + kUnixEpochTicks;
    // A time before 1601 makes the sum negative, so it is clamped to zero ticks.
    return FileTimeFromTicks(ticks < 0 ? 0 : static_cast<UInt64>(ticks));
}

timespec TimespecFromFileTime(FILETIME time) {
    const Int64 sinceEpoch = static_cast<Int64>(FileTimeToTicks(time)) - kUnixEpochTicks;
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder. The
    // fix-up borrows a second to keep tv_nsec non-negative: -5 ticks gives seconds -1 and tv_nsec
    // 999999500.
    Int64 seconds = sinceEpoch / kTicksPerSecond;
    Int64 remainder = sinceEpoch % kTicksPerSecond;
    if (remainder < 0) {
        remainder += kTicksPerSecond;
        --seconds;
    }
    return {static_cast<time_t>(seconds), static_cast<long>(remainder * 100)};
}

DWORD AttributesFromMode(mode_t mode, std::string_view fileName) {
    DWORD attributes = 0;
    if (S_ISDIR(mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (S_ISLNK(mode)) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (!(mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    // The name must have at least two characters, so "." and an empty name are never hidden; ".."
    // is excluded explicitly.
    if (fileName.size() > 1 && fileName.front() == '.' && fileName != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // The extension bit and the mode are added after this test, so they never suppress NORMAL.
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    return attributes | FILE_ATTRIBUTE_UNIX_EXTENSION | (static_cast<DWORD>(mode & 0xFFFF) << 16);
}

FileInformation InformationFromStat(const struct stat& st, std::string_view fileName) {
    FileInformation info;
    info.attributes = AttributesFromMode(st.st_mode, fileName);
    // POSIX stat has no birth time; st_ctim is the time of the last status change.
    info.created = FileTimeFromTimespec(st.st_ctim);
    info.accessed = FileTimeFromTimespec(st.st_atim);
    info.modified = FileTimeFromTimespec(st.st_mtim);
    // Only a regular file reports a size; for a link, folder or device the size is 0 whatever
    // st_size holds.
    info.size = S_ISREG(st.st_mode) ? static_cast<UInt64>(st.st_size) : 0;
    info.volumeSerial = st.st_dev;
    info.fileIndex = st.st_ino;
    info.links = static_cast<UInt32>(st.st_nlink);
    info.posixMode = st.st_mode;
    return info;
}

bool GetFileAttributesEx(const std::filesystem::path& path, FileInformation& info) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Fail(errno);
    info = InformationFromStat(st, path.filename().native());
    return true;
}

bool SetFileModifiedTime(const std::filesystem::path& path, FILETIME modified) {
    // UTIME_OMIT leaves the access time untouched, and AT_SYMLINK_NOFOLLOW sets a link's own time
    // rather than its target's.
    const timespec times[2] = {{0, UTIME_OMIT}, TimespecFromFileTime(modified)};
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 || Fail(errno);
}

mode_t ModeForAttributes(mode_t mode, DWORD attributes) {
    // Drops the file-type bits and keeps permission, sticky, setuid and setgid.
    mode &= 07777;
    if (const UInt32 posix = PosixModeFromAttributes(attributes)) {
        // A carried mode replaces the current bits outright: a word carrying 0100755 gives 0755.
        mode = posix & 01777;  // permission and sticky bits
    } else if (attributes & FILE_ATTRIBUTE_READONLY) {
        mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    } else {
        // Only the owner regains write permission; the group and other bits stay as they were.
        mode |= S_IWUSR;
    }
    return mode & ~static_cast<mode_t>(S_ISUID | S_ISGID);  // never setuid or setgid
}

bool SetFileAttributes(const std::filesystem::path& path, DWORD attributes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Fail(errno);
    // chmod follows links, so a link is refused rather than changing its target.
    if (S_ISLNK(st.st_mode)) return Fail(EPERM);
    return ::chmod(path.c_str(), ModeForAttributes(st.st_mode, attributes)) == 0 || Fail(errno);
}

bool SetFileModifiedTime(FileHandle& file, FILETIME modified) {
    const timespec times[2] = {{0, UTIME_OMIT}, TimespecFromFileTime(modified)};
    return ::futimens(file.Descriptor(), times) == 0 || Fail(errno);
}

namespace {

// The "Umask:" line of /proc/self/status (Linux 4.7 and later); -1 when there is none.
int UmaskFromProcStatus() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Base 8 parses the octal field after the tag and skips the whitespace before it:
        // "Umask:\t0022" gives 022.
        if (line.rfind("Umask:", 0) == 0) return static_cast<int>(std::strtol(line.c_str() + 6, nullptr, 8));
    }
    return -1;
}

}  // namespace

mode_t ProcessUmask() {
    static const mode_t mask = [] {
        const int fromStatus = UmaskFromProcStatus();
        if (fromStatus >= 0) return static_cast<mode_t>(fromStatus);
        // umask can only be read by setting it, so 022 is set briefly and the previous mask is put
        // back at once. The static initialiser runs this only once per process.
        const mode_t previous = ::umask(022);
        ::umask(previous);
        return previous;
    }();
    return mask;
}

mode_t RestoredMode(DWORD attributes) {
    return ModeForAttributes(0, attributes) & ~ProcessUmask();
}

bool RestoreFileAttributes(FileHandle& file, DWORD attributes) {
    mode_t mode = 0;
    // Only a carried mode goes through the umask; a plain word adjusts the mode the file already
    // has.
    if (PosixModeFromAttributes(attributes)) {
        mode = RestoredMode(attributes);
    } else {
        struct stat st {};
        if (::fstat(file.Descriptor(), &st) != 0) return Fail(errno);
        mode = ModeForAttributes(st.st_mode, attributes);
    }
    return ::fchmod(file.Descriptor(), mode) == 0 || Fail(errno);
}

}  // namespace Platform
