// The process snapshot (CreateToolhelp32Snapshot, Process32FirstW/NextW) over /proc.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct ProcessEntry {
    pid_t pid = 0;
    // The executable's file name (bytes, no folder), as Windows reports "PelkCompress.exe".
    std::string executableName;
    // The executable's whole path from the "exe" link (a removed file's without the kernel's
    // " (deleted)" mark); empty when the link cannot be read.
    std::filesystem::path executablePath;
};

// Every process visible under `procRoot` (the /proc file system, or a test's copy of its shape).
// The name comes from the "exe" link, which is whole; the kernel's short name ("comm") is cut to
// 15 bytes, so it stands in only when the link cannot be read (another user's process, a kernel
// thread) and is shorter than that. A process whose name cannot be known is left out; a process
// that ends during the walk may or may not be listed. Nothing when the folder cannot be read.
std::optional<std::vector<ProcessEntry>> ListProcesses(const std::filesystem::path& procRoot = "/proc");

}  // namespace Platform
