#pragma once

#include "platform/dui/windowmessages.h"

// Centres a window on the work area of the screen nearest its owner when the owner is visible,
// else of the screen under the mouse cursor. Size and stacking are unchanged; a handle that is not
// a live window is ignored.
void CenterOnOwnerMonitor(HWND window);
