// Starting a program the caller does not wait for, as a shell extension starts the main program
// (ShellExecuteExW with no verb): an argument vector, never a shell or a command-line string.
//
// The program runs as a grandchild (a double fork), so the caller never has to reap it and no
// zombie stays behind; the child between reports the result of exec back through a close-on-exec
// pipe and is reaped before the call returns. Every descriptor of the caller except standard output
// and error is closed in the program (standard input reads /dev/null). No thread is started, so a
// library may be unloaded right after the call. Safe to call from a multi-threaded process: between
// fork and exec only async-signal-safe calls are made.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace Platform {

// `program` must be a path (it is not searched for); arguments are passed as they are, argv[0] is
// the program path. An empty working folder keeps the caller's. Returns ERROR_SUCCESS once the
// program was executed, else the Win32 error of what failed: ERROR_FILE_NOT_FOUND (2) for a missing
// program or folder, ERROR_ACCESS_DENIED (5) for a file that may not be run, ...
DWORD StartDetachedProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& workingFolder);

}  // namespace Platform
