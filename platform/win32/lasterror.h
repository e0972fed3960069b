// The calling thread's "last Windows error", set by every platform call that fails, and the one
// table that turns an errno value into a Windows error number.
#pragma once

#include "platform/win32/types.h"

namespace Platform {

DWORD GetLastError();
void SetLastError(DWORD error);

// Maps errno to the Windows error a Windows call would have reported for the same failure.
// `existsError` is the code for EEXIST: ERROR_FILE_EXISTS for a create-new open, ERROR_ALREADY_EXISTS
// for folder creation and renames.
DWORD Win32ErrorFromErrno(int errnoValue, DWORD existsError = ERROR_ALREADY_EXISTS);

// Records errno of the failed call as the last error and returns it.
DWORD SetLastErrorFromErrno(int errnoValue, DWORD existsError = ERROR_ALREADY_EXISTS);

// HRESULT_FROM_WIN32 of the last error, or E_FAIL when it is 0.
HRESULT LastErrorAsHResult();

}  // namespace Platform
