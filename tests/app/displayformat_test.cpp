/*
 * Table tests for the byte-size, remaining-time and front-shortening formatters, each row pinning
 * an input to its exact output text.
 */
#include "app/displayformat.h"

#include <gtest/gtest.h>

namespace {

// Units step by 1024 with one decimal place, and TB is the largest unit. So 1048575 bytes reads
// 1024.0 KB rather than rounding up to MB, and 2^51 bytes reads 2048.0 TB.
TEST(FormatByteSize, Table) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } rows[] = {{0, "0 B"},
                {1023, "1023 B"},
                {1024, "1.0 KB"},
                {1536, "1.5 KB"},
                {1048575, "1024.0 KB"},
                {5046586573ULL, "4.7 GB"},
                {1ULL << 50, "1024.0 TB"},
                {1ULL << 51, "2048.0 TB"}};
    for (const auto& row : rows)
        EXPECT_EQ(FormatByteSize(row.bytes).toStdString(), row.text) << row.bytes;
}

// The rows fit remaining = elapsed × (total − completed) ÷ completed. For example, 1 of 126 done
// after 1000 ms leaves 125 s, shown as 2分5秒. Nothing done, all done, a zero total or zero elapsed
// time give --.
TEST(FormatRemainingTime, Table) {
    const struct {
        std::uint64_t completed, total;
        std::int64_t elapsed;
        const char* text;
    } rows[] = {{50, 100, 1000, "1秒"},   {1, 61, 1000, "1分0秒"},   {100, 100, 1000, "--"},
                {0, 100, 1000, "--"},     {10, 0, 1000, "--"},       {10, 100, 0, "--"},
                {1, 126, 1000, "2分5秒"}, {1, 4501, 1000, "75分0秒"}};
    for (const auto& row : rows)
        EXPECT_EQ(FormatRemainingTime(row.completed, row.total, row.elapsed).toStdString(), row.text)
            << row.completed << "/" << row.total;
}

TEST(ShortenFront, KeepsTheTail) {
    const QString fits(62, QLatin1Char('a'));
    EXPECT_EQ(ShortenFront(fits, 62), fits);
    const QString longer = QStringLiteral("b") + fits;
    // An over-long string keeps its last limit−3 units behind three dots, so 63 characters cut to
    // 62 become ... plus the final 59.
    EXPECT_EQ(ShortenFront(longer, 62), QStringLiteral("...") + fits.right(59));
    EXPECT_EQ(ShortenFront(QStringLiteral("/很长的路径/文件名.txt"), 10).size(), 10) << "counts UTF-16 units";
}

}  // namespace
