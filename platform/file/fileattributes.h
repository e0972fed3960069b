// Windows file attributes and FILETIMEs derived from POSIX status, and the calls that set them.
//
// Attributes: folder 0x10, read-only 0x1 when the owner cannot write, hidden 0x2 for dot-names,
// reparse point 0x400 for symbolic links, normal 0x80 when nothing else applies; the POSIX st_mode
// rides in the high 16 bits together with 0x8000, the form 7-Zip stores on Unix systems.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string_view>

#include "platform/file/filehandle.h"
#include "platform/win32/types.h"

namespace Platform {

UInt64 FileTimeToTicks(FILETIME time);
FILETIME FileTimeFromTicks(UInt64 ticks);
FILETIME FileTimeFromTimespec(const timespec& time);
timespec TimespecFromFileTime(FILETIME time);

DWORD AttributesFromMode(mode_t mode, std::string_view fileName);
FileInformation InformationFromStat(const struct stat& st, std::string_view fileName);

// The POSIX mode an attribute word carries (0 when it carries none).
inline UInt32 PosixModeFromAttributes(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_UNIX_EXTENSION) ? attributes >> 16 : 0;
}

// GetFileAttributesExW: the status of the path itself (a symbolic link is not followed).
bool GetFileAttributesEx(const std::filesystem::path& path, FileInformation& info);

// SetFileTime with only the last-write time given.
bool SetFileModifiedTime(const std::filesystem::path& path, FILETIME modified);

// SetFileAttributesW. A word carrying a POSIX mode sets those permission bits, never setuid or
// setgid; a plain Windows word only toggles the owner's write permission for FILE_ATTRIBUTE_READONLY.
bool SetFileAttributes(const std::filesystem::path& path, DWORD attributes);

// The modification time through an open descriptor, sparing the path lookup.
bool SetFileModifiedTime(FileHandle& file, FILETIME modified);

// The permission bits SetFileAttributes gives a file whose current mode is `mode`.
mode_t ModeForAttributes(mode_t mode, DWORD attributes);

// The process's file-mode creation mask, read once. It comes from /proc/self/status, which leaves
// it as it is; only without that is it read by setting and restoring it (umask has no pure read).
mode_t ProcessUmask();

// The permission bits an extracted entry gets from a word that carries a POSIX mode: those of
// ModeForAttributes, masked by the process umask as every Unix extractor does, so a 0755 file
// comes out 0755 under umask 022 and 0750 under 027.
mode_t RestoredMode(DWORD attributes);

// Restores an extracted file's attributes through its open descriptor: a word carrying a POSIX mode
// gives RestoredMode; a plain Windows word only toggles the owner's write permission for
// FILE_ATTRIBUTE_READONLY, keeping the mode the file was created with.
bool RestoreFileAttributes(FileHandle& file, DWORD attributes);

}  // namespace Platform
