/*
 * Wraps an attempt callback in the single retry for encrypted archives, and asks up front when
 * encrypted items are about to be decoded.
 */
#include "dialogs/passwordretry.h"

#include "dialogs/passworddialog.h"

// A Cancelled code, so endings that skip cancellations also skip a dismissed prompt.
const PelkArchive::ArchiveError kPasswordPromptDismissed{PelkArchive::ArchiveErrorCode::Cancelled, E_ABORT,
                                                         L"Password prompt dismissed"};

PelkArchive::ArchiveError AttemptWithPassword(
    HWND owner, std::wstring& password,
    const std::function<PelkArchive::ArchiveError(const std::wstring& password)>& attempt) {
    const PelkArchive::ArchiveError first = attempt(password);
    // Any other result, or a given password that failed, returns unchanged. Only an empty password
    // met by WrongPassword is retried, and only once.
    if (first.code != PelkArchive::ArchiveErrorCode::WrongPassword || !password.empty()) return first;
    std::wstring entered;
    if (!PasswordDialog::Ask(owner, entered)) return kPasswordPromptDismissed;
    // The caller's password changes only after the prompt is accepted.
    password = entered;
    return attempt(password);
}

bool PasswordAtHand(HWND owner, const PelkArchive::ArchiveSession& session,
                    const std::vector<std::uint32_t>& indices, std::wstring& password) {
    // Short-circuits: a held password skips both the session query and the prompt.
    return !password.empty() || !session.HasEncryptedItems(indices) || PasswordDialog::Ask(owner, password);
}
