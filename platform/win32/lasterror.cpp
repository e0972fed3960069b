/*
 * Keeps one error number per thread behind get and set functions, and maps errno values onto
 * Windows error numbers so that platform code reports failures as a Windows call would.
 */
#include "platform/win32/lasterror.h"

#include <cerrno>

namespace Platform {

namespace {
// thread_local, so a failure on one thread never overwrites another thread's last error.
thread_local DWORD lastError = 0;
}

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD error) {
    lastError = error;
}

DWORD Win32ErrorFromErrno(int errnoValue, DWORD existsError) {
    switch (errnoValue) {
        // errno 0 means no failure and maps to ERROR_SUCCESS.
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;  // Windows refuses to open a folder as a file this way
        case EBUSY:
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        case EEXIST:
            // EEXIST has two Windows counterparts; the caller's argument picks one.
            return existsError;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case EDQUOT:
            return ERROR_DISK_QUOTA_EXCEEDED;
        case EFBIG:
            return ERROR_FILE_TOO_LARGE;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case ELOOP:
            return ERROR_CANT_RESOLVE_FILENAME;
        case EPIPE:
            return ERROR_BROKEN_PIPE;
        case EIO:
            return ERROR_IO_DEVICE;
        case ENODEV:
        case ENXIO:
            return ERROR_NOT_READY;
        case EOPNOTSUPP:
            return ERROR_NOT_SUPPORTED;
        case ENOEXEC:
            return ERROR_BAD_EXE_FORMAT;
        // Every errno not listed, EAGAIN for one, maps here.
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Stores and returns in one step, so a caller can record and return the code together.
DWORD SetLastErrorFromErrno(int errnoValue, DWORD existsError) {
    lastError = Win32ErrorFromErrno(errnoValue, existsError);
    return lastError;
}

HRESULT LastErrorAsHResult() {
    // A last error of 0 becomes E_FAIL so a failure never reports S_OK; ERROR_ACCESS_DENIED (5)
    // becomes 0x80070005.
    return lastError == 0 ? E_FAIL : HRESULT_FROM_WIN32(lastError);
}

}  // namespace Platform
