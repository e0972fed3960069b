// What the context menu offers for a selection and how its built labels read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ShellExtension {

// An archive the menu offers the archive commands for: a regular file (links followed; a FIFO,
// device, folder or link to a folder is none) whose extension is one of the fourteen archive
// extensions, or a numbered volume (".001" to ".999") whose first volume is a regular file.
bool IsArchivePath(const std::filesystem::path& path);

// 解压到 "NAME\" (E), NAME being the folder the archive extracts into.
std::wstring ExtractFolderLabel(const std::filesystem::path& archive);
// 添加到 "BASE.zip" (T), BASE named after the selection as a new archive is.
std::wstring AddZipLabel(const std::vector<std::filesystem::path>& selection);

}  // namespace ShellExtension
