// Where the main program is and what its menu picture looks like.
#pragma once

#include <filesystem>

#include "platform/shell/menu.h"

namespace ShellExtension {

// The "AppPath" value of HKEY_CURRENT_USER Software\PelkCompress\ContextMenu, read on every call,
// when it holds an absolute path; otherwise PelkCompress beside this library; empty when this
// library's own file cannot be found.
std::filesystem::path MainProgramPath();

// This library's file.
std::filesystem::path ModuleFile();

// The main program's small icon on a 16 × 16 transparent 32-bit bitmap, or null when it has none.
HBITMAP MenuIconBitmap();

}  // namespace ShellExtension
