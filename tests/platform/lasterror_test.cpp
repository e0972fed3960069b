/*
 * Checks the mapping from errno values to Windows error numbers, and that failing file calls leave
 * the matching number for GetLastError.
 */
#include "platform/win32/lasterror.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/file/filehandle.h"
#include "platform/file/fileoperations.h"
#include "tests/support/testsupport.h"

namespace {

TEST(LastError, ErrnoTableGivesWindowsNumbers) {
    const struct {
        int errnoValue;
        DWORD expected;
    } rows[] = {{ENOENT, 2},   {ENOTDIR, 3},  {EACCES, 5}, {EPERM, 5},   {EBUSY, 32},        {ETXTBSY, 32},
                {EEXIST, 183}, {ENOSPC, 112}, {EISDIR, 5}, {EFBIG, 223}, {ENAMETOOLONG, 206}};
    // Several errno values share a number: EACCES, EPERM and EISDIR all give 5, and EBUSY and
    // ETXTBSY give 32.
    for (const auto& row : rows)
        EXPECT_EQ(Platform::Win32ErrorFromErrno(row.errnoValue), row.expected) << row.errnoValue;
    // The second argument replaces the 183 that EEXIST would give, so a caller can report 80
    // instead; below, opening with CREATE_NEW gives 80 while a move gives 183.
    EXPECT_EQ(Platform::Win32ErrorFromErrno(EEXIST, ERROR_FILE_EXISTS), 80u);
}

TEST(LastError, FailingCallsRecordTheirError) {
    PelkTest::TempDir dir;
    Platform::FileHandle file;
    EXPECT_FALSE(file.Open(dir / "missing", Platform::GENERIC_READ, 0, Platform::OPEN_EXISTING));
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(file.Open(dir.Path(), Platform::GENERIC_READ, 0, Platform::OPEN_EXISTING));
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED) << "a folder is not opened as a file";

    PelkTest::WriteFile(dir / "a", "a");
    PelkTest::WriteFile(dir / "b", "b");
    EXPECT_FALSE(file.Open(dir / "a", Platform::GENERIC_WRITE, 0, Platform::CREATE_NEW));
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_FALSE(Platform::MoveFileEx(dir / "a", dir / "b", Platform::MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(Platform::GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(PelkTest::ReadFile(dir / "b"), "b") << "a move without replace never overwrites";
    // ReplaceFile puts a's content in place of b and removes a.
    EXPECT_TRUE(Platform::ReplaceFile(dir / "b", dir / "a", Platform::REPLACEFILE_WRITE_THROUGH));
    EXPECT_EQ(PelkTest::ReadFile(dir / "b"), "a");
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
}

}  // namespace
