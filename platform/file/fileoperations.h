// Moving, replacing and deleting files the way MoveFileExW, ReplaceFileW and DeleteFileW do.
// Write-through means the data and the new name are on disk before the call returns: the file and
// its folder are synced. Every failure sets the thread's last error.
#pragma once

#include <filesystem>

#include "platform/win32/types.h"

namespace Platform {

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
constexpr DWORD REPLACEFILE_WRITE_THROUGH = 0x1;

// Without MOVEFILE_REPLACE_EXISTING an existing target fails with ERROR_ALREADY_EXISTS.
bool MoveFileEx(const std::filesystem::path& from, const std::filesystem::path& to, DWORD flags);
// Atomically puts `replacement` in the place of the existing `replaced`.
bool ReplaceFile(const std::filesystem::path& replaced, const std::filesystem::path& replacement,
                 DWORD flags);
bool DeleteFile(const std::filesystem::path& path);
// A selected source "exists" when its own status (a link is not followed) can be read; an empty
// path, a missing one and one whose status cannot be determined do not.
bool SourceExists(const std::filesystem::path& path);
// Gives the open file `descriptor` the permission bits of `model`, and its owner and group where
// the process may set them (a change the system refuses is skipped), as a replacing file takes
// over what the replaced one carried. False when `model` cannot be examined.
bool AdoptOwnerAndMode(int descriptor, const std::filesystem::path& model);
// Clears a read-only state first, as deleting a read-only file on Windows requires.
bool ForceDeleteFile(const std::filesystem::path& path);

}  // namespace Platform
