/*
 * Checks the updater log: the line layout from FormatLogLine, WriteLog creating the cache folder
 * found through XDG_DATA_HOME, and QuotedServerText keeping server text on one line.
 */
#include "updater/updatelog.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

TEST(UpdaterLog, LineHasTimePrefixAndCrLfInUtf8) {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    // tm_mon counts from zero and tm_year from 1900, and the formatted text reverses both offsets.
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 9;
    time.tm_min = 7;
    time.tm_sec = 2;
    EXPECT_EQ(PelkUpdater::FormatLogLine(time, L"路径 /主目录/x"), "2026-03-05 09:07:02 路径 /主目录/x\r\n");
}

TEST(UpdaterLog, FirstLineCreatesThePrivateCacheFolder) {
    PelkTest::TempDir home;
    PelkTest::ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", (home / "data").c_str());
    const auto cache = home / "data" / "PelkCompress" / "v3update";
    EXPECT_EQ(PelkUpdater::UpdateCacheDirectory(), cache);
    PelkUpdater::WriteLog(L"one");
    PelkUpdater::WriteLog(L"two");
    struct stat st {};
    ASSERT_EQ(::stat(cache.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const auto log = PelkTest::ReadFile(cache / "updater.log");
    // Each line is a 19-character timestamp, a space, the three-letter message and CRLF, so 20 + 5
    // bytes; the second message therefore starts at 25 + 20 = 45.
    ASSERT_EQ(log.size(), 2 * (20 + 5));
    EXPECT_EQ(log.substr(20, 5), "one\r\n");
    EXPECT_EQ(log.substr(45, 5), "two\r\n");
}

TEST(UpdaterLog, ServerTextStaysOnOneLine) {
    EXPECT_EQ(PelkUpdater::QuotedServerText(L"a\r\nb\tc\\d\x7F"
                                            L"e"),
              L"a\\x0D\\x0Ab\\x09c\\\\d\\x7Fe");
    EXPECT_EQ(PelkUpdater::QuotedServerText(L"正式版"), L"正式版");
    EXPECT_EQ(PelkUpdater::QuotedServerText(std::wstring(1, static_cast<wchar_t>(0xEFFF))), L"\\xFF");
    // A limit of 4 keeps four characters and marks the cut with three dots.
    EXPECT_EQ(PelkUpdater::QuotedServerText(L"abcdef", 4), L"abcd...");
}

}  // namespace
