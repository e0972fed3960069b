// The updater program: one update run per start, only with a mode switch, one process at a time.
#pragma once

#include <string>
#include <string_view>

namespace PelkUpdater {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;

// The named mutex of the updater; a lock file of this name keeps a second process out.
inline constexpr char kInstanceLockName[] = "{1C8ADAE7-97DA-4FA7-8DAE-4C2D90F99CE9}";

// True when "/detectupdate", "-detectupdate", "/detectupdateloop" or "-detectupdateloop" occurs
// anywhere in the command line, in any case (so "/DetectUpdate2" counts too). The loop switches
// behave exactly as the plain ones: repetition comes from the timers that start the program.
bool HasUpdateSwitch(std::string_view commandLine);

// The whole program: without a switch 0 at once; 0 at once when another updater of this user runs
// (nothing logged either way); 1 when the lock cannot be taken; else one run, 0 when it succeeded
// and 1 when it failed.
int RunUpdaterProgram(int argc, const char* const* argv);

}  // namespace PelkUpdater
