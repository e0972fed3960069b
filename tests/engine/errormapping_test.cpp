/*
 * Checks that ErrorFromHResult turns HRESULT values into archive error codes. The raw value is
 * kept as systemCode and the given message is passed through unchanged.
 */
#include "engine/errormapping.h"

#include <gtest/gtest.h>

namespace {

using PelkArchive::ArchiveErrorCode;

// Win32 errors wrapped with HRESULT_FROM_WIN32 are told apart by their code. For example, file not
// found and path not found both become NotFound, while disk full becomes IoError.
TEST(ErrorFromHResult, MapsByFacilityAndCode) {
    const struct {
        const char* name;
        HRESULT result;
        ArchiveErrorCode expected;
    } rows[] = {
        {"abort", E_ABORT, ArchiveErrorCode::Cancelled},
        {"access denied", E_ACCESSDENIED, ArchiveErrorCode::AccessDenied},
        {"file not found", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), ArchiveErrorCode::NotFound},
        {"path not found", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), ArchiveErrorCode::NotFound},
        {"sharing violation", HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), ArchiveErrorCode::AccessDenied},
        {"disk full", HRESULT_FROM_WIN32(ERROR_DISK_FULL), ArchiveErrorCode::IoError},
        {"out of memory is facility 7", E_OUTOFMEMORY, ArchiveErrorCode::IoError},
        {"fail", E_FAIL, ArchiveErrorCode::DataError},
        {"not implemented", E_NOTIMPL, ArchiveErrorCode::DataError},
    };
    for (const auto& row : rows) {
        // The default passed here is DataError, which is also what the E_FAIL and E_NOTIMPL rows
        // expect.
        const auto error = PelkArchive::ErrorFromHResult(row.result, ArchiveErrorCode::DataError, L"m");
        EXPECT_EQ(error.code, row.expected) << row.name;
        EXPECT_EQ(error.systemCode, row.result) << row.name;
        EXPECT_EQ(error.message, L"m");
    }
}

}  // namespace
