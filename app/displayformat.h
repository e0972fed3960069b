// One look for byte counts, time estimates and long paths in every window. Lengths count UTF-16
// code units, which is what QString holds.
#pragma once

#include <QString>
#include <cstdint>

// "0 B" .. "1023 B", then one decimal in KB, MB, GB or TB (binary multiples; TB is the largest).
QString FormatByteSize(std::uint64_t bytes);
// "N秒" under a minute, else "M分S秒"; "--" when no estimate can be made.
QString FormatRemainingTime(std::uint64_t completed, std::uint64_t total, std::int64_t elapsedMs);
// The text itself when it fits, else "..." and its last (maximum - 3) units.
QString ShortenFront(const QString& text, int maximum);
