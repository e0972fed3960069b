/*
 * Checks how file attributes are derived from a POSIX mode and a name, the conversion between
 * timespec and FILETIME ticks, and what setting attributes does to a file's mode.
 */
#include "platform/file/fileattributes.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

TEST(FileAttributes, DerivedFromModeWithPosixModeInHighBits) {
    const struct {
        const char* name;
        mode_t mode;
        const char* fileName;
        DWORD expected;
    } rows[] = {
        {"file", S_IFREG | 0644, "a.txt", 0x81A48080},
        {"read-only file", S_IFREG | 0444, "a.txt", 0x81248001},
        {"folder", S_IFDIR | 0755, "dir", 0x41ED8010},
        {"hidden", S_IFREG | 0600, ".profile", 0x81808002},
        {"link", S_IFLNK | 0777, "l", 0xA1FF8400},
    };
    // Each expected word holds the whole mode in its top 16 bits and 0x8000 among the attribute
    // bits: S_IFREG|0644 is 0x81A4, so the word is 0x81A4 over 0x8080; a leading dot adds the
    // hidden bit and missing write bits the read-only bit.
    for (const auto& row : rows)
        EXPECT_EQ(Platform::AttributesFromMode(row.mode, row.fileName), row.expected) << row.name;
}

TEST(FileAttributes, FileTimeRoundTripsThroughTimespec) {
    const timespec time{1700000000, 123456700};
    const FILETIME fileTime = Platform::FileTimeFromTimespec(time);
    // Ticks count 100 ns from 1601: (1700000000 + 11644473600) s times 10^7, plus 123456700 ns /
    // 100, gives 133444736001234567; the nanoseconds are a multiple of 100, so the trip back is
    // exact.
    EXPECT_EQ(Platform::FileTimeToTicks(fileTime), 133444736001234567ULL);
    const timespec back = Platform::TimespecFromFileTime(fileTime);
    EXPECT_EQ(back.tv_sec, time.tv_sec);
    EXPECT_EQ(back.tv_nsec, time.tv_nsec);
}

TEST(FileAttributes, SettingAttributesNeverGrantsSetuidOrSetgid) {
    PelkTest::TempDir dir;
    const auto file = dir / "tool";
    PelkTest::WriteFile(file, "x");
    // 0x8000 with a mode in the top 16 bits asks for that mode, but the setuid and setgid bits
    // (06000) are dropped, leaving 0755.
    ASSERT_TRUE(Platform::SetFileAttributes(file, 0x8000 | (static_cast<DWORD>(S_IFREG | 06755) << 16)));
    EXPECT_EQ(std::filesystem::status(file).permissions(), static_cast<std::filesystem::perms>(0755));
    // Without 0x8000 only the read-only bit applies: the write bits of the current 0755 go, giving
    // 0555.
    ASSERT_TRUE(Platform::SetFileAttributes(file, FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(std::filesystem::status(file).permissions(), static_cast<std::filesystem::perms>(0555));
}

}  // namespace
