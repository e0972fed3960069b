// The sentence a window shows for a failed engine task. The engine words its failures in English;
// the few a user can act on get their own sentence here, every other one is shown as it is.
#pragma once

#include <string>

#include "engine/archivetypes.h"

// The message box text for `error` (which is not a success or a cancellation).
std::wstring TaskFailureText(const PelkArchive::ArchiveError& error);
