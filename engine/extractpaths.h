// Path rules of extraction: which item paths may be written at all, whether an output path stays
// below the destination, and a free name for an existing file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archivetypes.h"
#include "engine/itemlist.h"

namespace PelkArchive {

// False for an empty path, a leading "/" or "\", a drive prefix (an ASCII letter and ":" as the
// first two characters: "C:", "C:\", "C:/", "c:name"), any NUL, an empty component (two separators
// in a row) and any ".." component. "." components and a trailing separator are allowed, and so is
// ":" anywhere else: on Linux it is an ordinary character of names such as "12:30 notes.txt" (it
// is only on Windows that a colon after a name opens an alternate data stream).
bool IsSafeArchivePath(std::wstring_view itemPath);

// True when every component of `root` equals the component of `path` at the same position,
// ignoring letter case; `path` may have more components.
bool IsWithinRoot(const std::filesystem::path& path, const std::filesystem::path& root);

// "stem (n)ext" for a file name: "report.txt" and 2 give "report (2).txt".
std::string NumberedFileName(const std::string& fileName, int n);

// Numbers tried by MakeUniquePath and by extraction's rename mode.
constexpr int kMaxUniqueNameNumber = 99999;

// The path itself when nothing exists there (a dangling link counts as existing); else the first
// free NumberedFileName in the same folder for n from 1 to kMaxUniqueNameNumber; else an empty
// path. A status error throws std::filesystem::filesystem_error.
std::filesystem::path MakeUniquePath(const std::filesystem::path& path);

// The item's path below the destination: lexically normal, "." components dropped, a trailing
// separator naming the folder before it, empty for the destination itself.
std::filesystem::path RelativeOutputPath(std::wstring_view itemPath);

// The folder that extracting ARCHIVE into DESTINATION would double: the archive's root holds exactly
// one folder and nothing beside it, and that folder, the destination and the archive's folder name
// (photos.zip and photos.7z.001 -> photos) are one name, compared exactly as the file systems here
// compare names. Empty otherwise (also when the only root item of that name is a file, and when the
// destination is the folder the archive lies in).
std::filesystem::path DoubledRootFolder(const std::filesystem::path& archive, const ItemList& items,
                                        const std::filesystem::path& destination);

// PATH below the destination without its first component when that is `dropped`; PATH itself when
// `dropped` is empty or not its first component. The folder itself gives an empty path.
std::filesystem::path WithoutRootFolder(const std::filesystem::path& path,
                                        const std::filesystem::path& dropped);

}  // namespace PelkArchive
