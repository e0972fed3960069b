// One look for byte counts, time estimates and long paths in every window. Lengths count UTF-16
// code units, which is what QString holds.
#pragma once

#include <QString>
#include <cstdint>

// "0 B" .. "1023 B", then one decimal in KB, MB, GB or TB (binary multiples; TB is the largest).
QString FormatByteSize(std::uint64_t bytes);
// "N秒" under a minute, else "M分S秒"; "--" when no estimate can be made.
QString FormatRemainingTime(std::uint64_t completed, std::uint64_t total, std::int64_t elapsedMs);
// The name with each character that stands for a byte of a name that is not text (U+EF80..U+EFFF,
// platform/text/utf.h) shown as "\xNN"; it stays that byte in the name itself.
QString WithVisibleBytes(const QString& name);
// The text itself when it fits, else "..." and its last (maximum - 3) units.
QString ShortenFront(const QString& text, int maximum);
