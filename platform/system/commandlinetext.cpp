/*
 * Joins the arguments after argv[0] with single blanks; an argc of 1 or less yields an empty
 * string.
 */
#include "platform/system/commandlinetext.h"

namespace Platform {

std::string CommandLineOf(int argc, const char* const* argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return commandLine;
}

}  // namespace Platform
