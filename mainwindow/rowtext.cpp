#include "mainwindow/rowtext.h"

#include <time.h>

#include <array>
#include <cstdio>

namespace {

constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;
constexpr time_t kHour = 3600;

// The local time at the start of a UTC hour, and whether the hour keeps one offset from UTC
// throughout (all but those of a change of offset): every minute of such an hour is the start plus
// its minutes. localtime_r costs far more than formatting, and the dates of a list share few hours.
struct HourStart {
    time_t hour = -1;
    tm local{};
    bool steady = false;
};

const HourStart& LocalHour(time_t hour) {
    static thread_local std::array<HourStart, 1024> cache;
    HourStart& entry = cache[static_cast<size_t>(hour) % cache.size()];
    if (entry.hour == hour) return entry;
    entry.hour = hour;
    const time_t start = hour * kHour, end = start + kHour - 1;
    tm last{};
    entry.steady = ::localtime_r(&start, &entry.local) && ::localtime_r(&end, &last) &&
                   entry.local.tm_gmtoff == last.tm_gmtoff;
    return entry;
}

// The local time of `fileTime` to the minute; false where the system cannot give one.
bool LocalMinute(std::uint64_t fileTime, tm& local) {
    const time_t seconds =
        static_cast<time_t>((static_cast<std::int64_t>(fileTime) - kUnixEpochTicks) / 10000000);
    // Floor division, so that times before 1970 find their own hour.
    const time_t hour = seconds >= 0 ? seconds / kHour : -((-seconds + kHour - 1) / kHour);
    const HourStart& start = LocalHour(hour);
    const int minute = start.local.tm_min + static_cast<int>((seconds - hour * kHour) / 60);
    if (!start.steady || minute >= 60) return ::localtime_r(&seconds, &local) != nullptr;
    local = start.local;
    local.tm_min = minute;
    return true;
}

void PutDigits(char* out, int value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

}  // namespace

bool ListDateChars(std::uint64_t fileTime, char (&text)[16]) {
    tm local{};
    if (fileTime == 0 || !LocalMinute(fileTime, local)) return false;
    const int year = local.tm_year + 1900;
    if (year < 0 || year > 9999) return false;
    PutDigits(text, year, 4);
    text[4] = '-';
    PutDigits(text + 5, local.tm_mon + 1, 2);
    text[7] = '-';
    PutDigits(text + 8, local.tm_mday, 2);
    text[10] = ' ';
    PutDigits(text + 11, local.tm_hour, 2);
    text[13] = ':';
    PutDigits(text + 14, local.tm_min, 2);
    return true;
}

QString FormatListDate(std::uint64_t fileTime) {
    char text[16];
    if (ListDateChars(fileTime, text)) return QString::fromLatin1(text, sizeof text);
    tm local{};  // a year of more than four digits, or none at all
    if (fileTime == 0 || !LocalMinute(fileTime, local)) return {};
    char wide[64];
    std::snprintf(wide, sizeof wide, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return QString::fromLatin1(wide);
}

void CrcChars(std::uint32_t crc, char (&text)[8]) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (int i = 7; i >= 0; --i) {
        text[i] = kDigits[crc & 0xF];
        crc >>= 4;
    }
}

QString CrcText(std::uint32_t crc) {
    if (crc == 0) return {};
    char text[8];
    CrcChars(crc, text);
    return QString::fromLatin1(text, sizeof text);
}
