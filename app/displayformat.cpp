/*
 * Formats numbers and names for display: byte sizes in binary units, a remaining-time estimate
 * from progress so far, a name cut from the front, and escaped name bytes spelled out; the
 * functions share no state.
 */
#include "app/displayformat.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/utf.h"

QString FormatByteSize(std::uint64_t bytes) {
    static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // Dividing by 1024 until under 1024 or at TB, 1536 gives 1.5 KB; anything from 1024 TB up
    // stays in TB.
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    char text[64];
    if (unit == 0) {
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    }
    return QString::fromLatin1(text);
}

QString FormatRemainingTime(std::uint64_t completed, std::uint64_t total, std::int64_t elapsedMs) {
    if (total == 0 || completed == 0 || completed >= total || elapsedMs <= 0) return QStringLiteral("--");
    const double rate = static_cast<double>(completed) / static_cast<double>(elapsedMs);
    if (!(rate > 0)) return QStringLiteral("--");
    // The rate so far is assumed to hold: 25 of 100 in 1000 ms is 0.025 per ms, so 75 left takes
    // 3000 ms, shown "3秒"; 125000 ms shows "2分5秒".
    const auto remainingMs = static_cast<std::uint64_t>(static_cast<double>(total - completed) / rate);
    const std::uint64_t seconds = remainingMs / 1000;
    if (seconds < 60) return QString::number(seconds) + QStringLiteral("秒");
    return QString::number(remainingMs / 60000) + QStringLiteral("分") + QString::number(seconds % 60) +
           QStringLiteral("秒");
}

QString ShortenFront(const QString& text, int maximum) {
    if (text.size() <= maximum) return text;
    // With maximum under 3 the result is just "...", still three units.
    return QStringLiteral("...") + text.right(qMax(0, maximum - 3));
}

QString WithVisibleBytes(const QString& name) {
    const auto escaped = [](QChar c) {
        return c.unicode() >= Platform::kFirstEscapedByte && c.unicode() <= Platform::kLastEscapedByte;
    };
    if (std::none_of(name.begin(), name.end(), escaped)) return name;
    QString visible;
    for (QChar c : name) {
        if (escaped(c))
            visible += QStringLiteral("\\x") +
                       QStringLiteral("%1").arg(c.unicode() - 0xEF00, 2, 16, QLatin1Char('0')).toUpper();
        else
            visible += c;
    }
    return visible;
}
