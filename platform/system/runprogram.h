// Running a helper program to its end (a system tool such as systemctl): an argument vector, never
// a shell, with a deadline after which it is killed.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// Starts `argv[0]` (a path, not searched for) with standard input, output and error on /dev/null
// and no other descriptor inherited, and waits for it. Its exit status, or nothing when it could
// not be started, was ended by a signal, or was still running at `deadline` (it is then killed
// and reaped, so no process is left behind).
std::optional<int> RunProgramToEnd(const std::vector<std::string>& argv, std::chrono::milliseconds deadline);

}  // namespace Platform
