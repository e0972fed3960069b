// Naming rules shared by the main program's command-line modes and the context menu: where an
// archive's files go and what a new archive is called. Both "/" and "\" separate components here,
// as the file-system path type does on the system these rules come from; on Linux only "/" does.
#pragma once

#include <filesystem>
#include <vector>

namespace Platform {

// "." and exactly three digits, but not ".000".
bool IsNumberedVolumeName(const std::filesystem::path& path);
// For a numbered name, the same name ending ".001"; any other path unchanged.
std::filesystem::path FirstVolumePath(const std::filesystem::path& path);
// A numbered name whose ".001" is an existing regular file, links followed (a status error counts
// as false).
bool IsVolumeSetMember(const std::filesystem::path& path);

// The folder holding `path` (trailing separators ignored, the root kept); the current directory
// when there is none.
std::filesystem::path ParentOrCurrentFolder(const std::filesystem::path& path);

// The folder name an archive extracts into: photos.7z.001 and photos.part3.rar -> photos,
// b.tar.gz -> b.tar, data -> data; "archive" when nothing is left.
std::filesystem::path ArchiveFolderName(const std::filesystem::path& archive);

// One path: its stem; several: the name of the folder holding the first; "archive" when empty.
std::filesystem::path DefaultArchiveBaseName(const std::vector<std::filesystem::path>& paths);

// Folder of the first path + base name + ".zip"; "_compressed" is added when that name is the
// single source itself (the same file-system object).
std::filesystem::path QuickZipOutputPath(const std::vector<std::filesystem::path>& paths);

}  // namespace Platform
