#include "mainwindow/rowtext.h"

#include <time.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>

#include "mainwindow/rowordering.h"
#include "tests/support/testsupport.h"

namespace {

constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;

std::uint64_t Ticks(time_t seconds) {
    return static_cast<std::uint64_t>(seconds * 10000000LL + kUnixEpochTicks);
}

// The date text as localtime_r gives it for every time, without remembering anything.
QString ReferenceDate(std::uint64_t fileTime) {
    const time_t seconds =
        static_cast<time_t>((static_cast<std::int64_t>(fileTime) - kUnixEpochTicks) / 10000000);
    tm local{};
    if (!::localtime_r(&seconds, &local)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return QString::fromLatin1(text);
}

// Dates were formatted from the local time of the hour a time falls in: a wrong minute or hour
// there would show in zones whose offset is not whole hours and around changes of offset. Each
// zone gets its own years, so that no hour it asks for was seen under another zone.
TEST(RowText, DatesMatchTheSystemsLocalTimeInEveryZone) {
    const struct {
        const char* zone;
        time_t springUtc, autumnUtc;  // two days around each are formatted (years differ by zone)
    } zones[] = {
        {"UTC0", 985482000, 1004230800},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1017536400, 1035680400},
        {"IST-5:30", 1048986000, 1067130000},
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", 1081004400, 1096731000},
        {"NST3:30NDT,M3.2.0,M11.1.0", 1110691800, 1131251400},
        {"XST-13:45", -86400 * 200, -86400 * 30},
    };
    for (const auto& zone : zones) {
        PelkTest::ScopedEnvironmentVariable tz("TZ", zone.zone);
        ::tzset();
        for (const time_t middle : {zone.springUtc, zone.autumnUtc}) {
            for (time_t t = middle - 86400; t <= middle + 86400; t += 7 * 60 + 13) {
                const std::uint64_t ticks = Ticks(t);
                ASSERT_EQ(FormatListDate(ticks), ReferenceDate(ticks)) << zone.zone << " at " << t;
            }
        }
    }
    ::tzset();
    EXPECT_EQ(FormatListDate(0), QString());
}

TEST(RowText, CrcTexts) {
    EXPECT_EQ(CrcText(0), QString());
    EXPECT_EQ(CrcText(0x0A1B2C3D), QStringLiteral("0A1B2C3D"));
    EXPECT_EQ(CrcText(0xFFFFFFFF), QStringLiteral("FFFFFFFF"));
}

// Sorting took the fast way for ASCII names: the order must be QString's own ignoring case for any
// names, and rows that compare equal keep their order.
TEST(RowOrdering, SortsAsQStringComparesIgnoringCase) {
    const QStringList names = {"b.txt", "A.txt",       "a.TXT",  "_x", "Z",      "ä",     "Ä.txt", "ß",
                               "ss",    "\u212Aelvin", "kelvin", "k",  "file10", "file9", "File9", "",
                               "文件",  "a",           "A",      "😀",  "a b",    "a-b",   "[x]",   "~"};
    std::vector<ListItem> rows;
    for (int i = 0; i < names.size(); ++i) {
        ListItem row;
        row.name = names[i];
        row.isFolder = i % 5 == 0;
        row.archiveIndex = static_cast<std::uint32_t>(i);
        rows.push_back(row);
    }
    std::vector<ListItem> expected = rows;
    std::stable_sort(expected.begin(), expected.end(), [](const ListItem& a, const ListItem& b) {
        if (a.isFolder != b.isFolder) return a.isFolder;
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    SortRows(rows);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].archiveIndex, expected[i].archiveIndex) << i << " " << rows[i].name.toStdString();
}

// The filter looked at dates and CRCs only when they could hold its text, and remembered the
// answer for shared texts: it must answer as matching every text of every row does.
TEST(RowOrdering, FilterAnswersAsMatchingEveryText) {
    PelkTest::ScopedEnvironmentVariable tz("TZ", "UTC0");
    ::tzset();
    std::vector<ListItem> rows;
    const QString types[] = {QStringLiteral("文本文档"), QStringLiteral("JPEG 图像")};
    const QString methods[] = {QStringLiteral("Store"), QStringLiteral("Deflate:Maximum")};
    for (int i = 0; i < 40; ++i) {
        ListItem row;
        row.name = QStringLiteral("file%1.%2").arg(i).arg(i % 2 ? "jpg" : "txt");
        row.type = types[i % 2];
        row.method = methods[(i / 3) % 2];
        row.modified = i % 7 == 0 ? 0 : Ticks(1600000000 + i * 86400 * 33);
        row.crc = i % 5 == 0 ? 0 : 0x0A1B2C3Du * static_cast<std::uint32_t>(i);
        rows.push_back(row);
    }
    for (const char* text :
         {"7", "2021", "-03-", ":", "0a1b", "a1b2", "c3d", "txt", "图像", "store", "max", "e", "1 1", "zz"}) {
        const QString filter = QString::fromUtf8(text);
        RowFilter matcher(filter);
        for (const ListItem& row : rows) {
            const auto has = [&](const QString& t) { return t.contains(filter, Qt::CaseInsensitive); };
            const bool expected = has(row.name) || has(row.type) || has(FormatListDate(row.modified)) ||
                                  has(row.method) || has(CrcText(row.crc));
            EXPECT_EQ(matcher.Matches(row), expected) << text << " on " << row.name.toStdString();
        }
    }
    ::tzset();
}

}  // namespace
