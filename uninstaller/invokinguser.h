// The user an uninstall acts for. Started through sudo or pkexec, the uninstaller runs as root,
// but the product it removes is the invoking user's: the per-user steps must reach that user's
// folders, registry and units, never root's.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace PelkUninstaller {

// The invoking user's id when the process runs as root for someone else (SUDO_UID or PKEXEC_UID,
// not 0); nothing otherwise.
std::optional<uid_t> InvokingUserOf(uid_t effectiveUser, const char* sudoUid, const char* pkexecUid);

// When run for another user: points HOME (and the XDG folders, unless they already lie in that
// home) at the invoking user and makes that user the effective user, so that every file and
// registry change is made as that user. The real user stays root for the machine-wide steps.
void ActForInvokingUser();

// The arguments that address the user's service manager: "--user", and the invoking user's
// manager when run for another user.
std::vector<std::string> UserManagerArguments();

// Runs `step` with root as the effective user when the process was started as root for another
// user (the machine-wide registry needs it), else as it is.
template <typename Step>
void WithMachineRights(Step step);

void EnterMachineRights();
void LeaveMachineRights();

template <typename Step>
void WithMachineRights(Step step) {
    EnterMachineRights();
    step();
    LeaveMachineRights();
}

}  // namespace PelkUninstaller
