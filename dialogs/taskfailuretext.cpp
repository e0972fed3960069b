/*
 * Turns an engine failure into message box text, rewording only the encrypted RAR refusal.
 */
#include "dialogs/taskfailuretext.h"

#include "engine/libarchive/encryptedrar.h"

std::wstring TaskFailureText(const PelkArchive::ArchiveError& error) {
    if (error.code == PelkArchive::ArchiveErrorCode::Unsupported &&
        error.message == PelkArchive::kEncryptedRarMessage)
        return L"此压缩包已加密，本程序无法解压其中的加密文件。";
    return error.message;
}
