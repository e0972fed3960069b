// The one rule for an archive that needs a password: an attempt made without one that ends with
// code WrongPassword asks with the password dialog and is made once more with what was entered.
// A password that was given and is wrong is the attempt's own answer; the prompt is not shown.
#pragma once

#include <functional>
#include <string>

#include "engine/archivetypes.h"
#include "platform/dui/windowmessages.h"

// Runs `attempt` with `password` and, by the rule above, once more with the entered password,
// which is then left in `password`. A dismissed prompt ends with code Cancelled, which callers
// let pass quietly.
PelkArchive::ArchiveError AttemptWithPassword(
    HWND owner, std::wstring& password,
    const std::function<PelkArchive::ArchiveError(const std::wstring& password)>& attempt);

// The ending of an attempt whose password prompt was dismissed.
extern const PelkArchive::ArchiveError kPasswordPromptDismissed;
