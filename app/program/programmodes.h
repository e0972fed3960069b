// Running each mode of the main program: the browser window, or one of the single-purpose modes
// with its dialogs. Each returns the process exit code, which is always 0.
#pragma once

#include "app/program/commandline.h"

int RunMainWindow(const QString& openPath);
int RunSinglePurposeMode(const ProgramCommand& command);
