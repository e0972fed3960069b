// Path rules of extraction: which item paths may be written at all, whether an output path stays
// below the destination, and a free name for an existing file.
#pragma once

#include <filesystem>
#include <string_view>

namespace PelkArchive {

// False for an empty path, a leading "/" or "\", a drive prefix ("C:"), any NUL or ":", an empty
// component (two separators in a row) and any ".." component. "." components and a trailing
// separator are allowed.
bool IsSafeArchivePath(std::wstring_view itemPath);

// True when every component of `root` equals the component of `path` at the same position,
// ignoring letter case; `path` may have more components.
bool IsWithinRoot(const std::filesystem::path& path, const std::filesystem::path& root);

// The path itself when it does not exist; else "stem (n)ext" in the same folder for the first free
// n from 1 to 99999; else an empty path. A status error throws std::filesystem::filesystem_error.
std::filesystem::path MakeUniquePath(const std::filesystem::path& path);

}  // namespace PelkArchive
