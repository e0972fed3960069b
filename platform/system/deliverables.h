// File names of the product's deliverables on this platform, in one table.
#pragma once

namespace Platform::Deliverables {

inline constexpr wchar_t kMainProgram[] = L"PelkCompress";
inline constexpr wchar_t kShellExtension[] = L"PelkCompressShellExt.so";
inline constexpr wchar_t kUpdater[] = L"PelkCompressUpdater";
inline constexpr wchar_t kUninstaller[] = L"PelkunInstall";
inline constexpr wchar_t kVersionLibrary[] = L"PelkVersion.so";
inline constexpr wchar_t kEngineLibrary[] = L"7z.so";

}  // namespace Platform::Deliverables
