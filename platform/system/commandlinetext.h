// The Windows entry point's command line from a C main's arguments.
#pragma once

#include <string>

namespace Platform {

// The arguments after the program's own path, joined by single blanks (the command line a Windows
// program parses does not hold the program).
std::string CommandLineOf(int argc, const char* const* argv);

}  // namespace Platform
