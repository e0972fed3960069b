// Starting a program that lives on by itself (CreateProcessW without waiting, no inherited
// handles, no window): posix_spawn with an argument vector, never a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace Platform {

struct SpawnResult {
    pid_t pid = 0;    // the started process, 0 when it was not started
    DWORD error = 0;  // the Windows error for the failure (2 missing, 5 not executable, ...)
    bool Started() const { return pid > 0; }
};

// Starts `argv[0]` (a path, not searched for) with `argv`, this process's environment and
// working folder, in a session of its own (a terminal's or service's end does not reach it),
// standard input, output and error on /dev/null and no other descriptor inherited. The caller
// does not wait; the child is reaped by whoever inherits it once the caller ends. A program that
// cannot be executed (missing, not executable, no known format) fails here, not in the child.
SpawnResult SpawnDetached(const std::vector<std::string>& argv);

}  // namespace Platform
