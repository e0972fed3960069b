// The rules for an archive that needs a password, written once for every window. An attempt made
// without one that ends with code WrongPassword asks with the password dialog and is made once
// more with what was entered; a password that was given and is wrong is the attempt's own answer,
// and the prompt is not shown. Encrypted items are not decoded without a password: one is asked
// for first.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/archivesession.h"
#include "engine/archivetypes.h"
#include "platform/dui/windowmessages.h"

// Runs `attempt` with `password` and, by the rule above, once more with the entered password,
// which is then left in `password`. A dismissed prompt ends with code Cancelled, which callers
// let pass quietly.
PelkArchive::ArchiveError AttemptWithPassword(
    HWND owner, std::wstring& password,
    const std::function<PelkArchive::ArchiveError(const std::wstring& password)>& attempt);

// Before items are decoded: when they are encrypted and no password is at hand, asks for one. False
// when the prompt was dismissed; `password` holds what was entered.
bool PasswordAtHand(HWND owner, const PelkArchive::ArchiveSession& session,
                    const std::vector<std::uint32_t>& indices, std::wstring& password);

// The ending of an attempt whose password prompt was dismissed.
extern const PelkArchive::ArchiveError kPasswordPromptDismissed;
