/*
 * Switches the process from root to the user who ran sudo or pkexec, and lets later steps change
 * back to root for a while. ActForInvokingUser must come first. Once it has changed the effective
 * ids, it records the user in Adopted. Until that record exists, UserManagerArguments,
 * EnterMachineRights and LeaveMachineRights act as for a plain run.
 */
#include "uninstaller/invokinguser.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace PelkUninstaller {

namespace {

struct InvokingUser {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
};

// This static stays empty until ActForInvokingUser has changed both effective ids.
std::optional<InvokingUser>& Adopted() {
    static std::optional<InvokingUser> user;
    return user;
}

std::optional<uid_t> ParseUid(const char* text) {
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    // The whole text must be decimal digits: "42x", 0 (root itself) and values above 0x7FFFFFFF
    // are rejected.
    if (*end != '\0' || value == 0 || value > 0x7FFFFFFF) return std::nullopt;
    return static_cast<uid_t>(value);
}

// Keeps an XDG variable only when it points into `home`.
void KeepOnlyBelow(const char* variable, const std::string& home) {
    const char* value = std::getenv(variable);
    // With home "/home/u", "/root/.config" is unset and "/home/u/.config" is kept; "/home/u"
    // itself is unset, because the prefix includes the slash.
    if (value && !std::string_view(value).starts_with(home + "/")) ::unsetenv(variable);
}

}  // namespace

std::optional<uid_t> InvokingUserOf(uid_t effectiveUser, const char* sudoUid, const char* pkexecUid) {
    if (effectiveUser != 0) return std::nullopt;
    // SUDO_UID takes precedence over PKEXEC_UID.
    if (auto uid = ParseUid(sudoUid)) return uid;
    return ParseUid(pkexecUid);
}

void ActForInvokingUser() {
    const auto uid = InvokingUserOf(::geteuid(), std::getenv("SUDO_UID"), std::getenv("PKEXEC_UID"));
    if (!uid) return;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // When the lookup fails or the buffer is too small, the process stays root with its
    // environment unchanged.
    if (::getpwuid_r(*uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return;
    const std::string home = found->pw_dir;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("USER", found->pw_name, 1);
    ::setenv("LOGNAME", found->pw_name, 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DESKTOP_DIR"})
        KeepOnlyBelow(variable, home);
    const std::string runtime = "/run/user/" + std::to_string(*uid);
    // XDG_RUNTIME_DIR is pointed at the user's runtime folder only when it exists; otherwise it is
    // removed, so root's folder is never used.
    if (::access(runtime.c_str(), F_OK) == 0) {
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    // The group is changed first, because a non-root effective user can no longer change it; the
    // real user stays root, so seteuid(0) still works later.
    if (::setegid(found->pw_gid) != 0 || ::seteuid(*uid) != 0) return;
    Adopted() = InvokingUser{*uid, found->pw_gid, found->pw_name};
}

std::vector<std::string> UserManagerArguments() {
    // "--machine=name@" makes the command address that user's own service manager.
    if (const auto& user = Adopted()) return {"--user", "--machine=" + user->name + "@"};
    return {"--user"};
}

void EnterMachineRights() {
    if (!Adopted()) return;
    // The order is the reverse of LeaveMachineRights: the user must be root again before setegid
    // can succeed.
    if (::seteuid(0) == 0) ::setegid(0);
}

void LeaveMachineRights() {
    if (const auto& user = Adopted()) {
        if (::setegid(user->gid) == 0) ::seteuid(user->uid);
    }
}

}  // namespace PelkUninstaller
