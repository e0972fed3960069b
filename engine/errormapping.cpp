/*
 * Turns an HRESULT or an escaped exception into an ArchiveError. Specific codes are checked first,
 * then Windows-facility codes by their low word; the caller's fallback covers the rest, and
 * success codes keep the fallback too.
 */
#include "engine/errormapping.h"

#include "platform/text/utf.h"

namespace PelkArchive {

ArchiveError ErrorFromHResult(HRESULT result, ArchiveErrorCode fallback, std::wstring message) {
    ArchiveErrorCode code = fallback;
    // These two codes are tested before the facility check, so their fixed meanings win.
    if (result == E_ABORT) {
        code = ArchiveErrorCode::Cancelled;
    } else if (result == E_ACCESSDENIED) {
        code = ArchiveErrorCode::AccessDenied;
    } else if (FAILED(result) && HRESULT_FACILITY(result) == 7) {
        switch (HRESULT_CODE(result)) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
                code = ArchiveErrorCode::NotFound;
                break;
            case ERROR_ACCESS_DENIED:
            case ERROR_SHARING_VIOLATION:
                code = ArchiveErrorCode::AccessDenied;
                break;
            default:
                code = ArchiveErrorCode::IoError;
                break;
        }
    }
    return {code, result, std::move(message)};
}

ArchiveError ErrorFromException(const std::exception& exception) {
    // System code 0, because an exception carries no HRESULT.
    return {ArchiveErrorCode::Internal, 0, Platform::WideFromUtf8(exception.what())};
}

ArchiveError ErrorFromUnknownException() {
    return {ArchiveErrorCode::Internal, 0, L"Unhandled archive task failure"};
}

}  // namespace PelkArchive
