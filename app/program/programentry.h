// The whole of the main program behind main(): the toolkit, the character locale, the skins, then
// the mode the command line names. Test builds of the program call it after setting their hooks.
#pragma once

int RunProgram(int argc, char** argv);
