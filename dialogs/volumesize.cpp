/*
 * Converts between a typed volume size and a byte count, where 0 means no volumes. Parsing drops
 * white space, upper-cases the text, strips one unit suffix and reads the rest as a decimal
 * number. Formatting picks the largest unit that divides the count exactly.
 */
#include "dialogs/volumesize.h"

#include <cmath>
#include <cwchar>
#include <string>

std::optional<std::uint64_t> ParseVolumeSize(const QString& text) {
    QString compact;
    for (const QChar c : text) {
        if (!c.isSpace()) compact.append(c.toUpper());
    }
    if (compact.isEmpty() || compact == QLatin1String("0") || compact == QStringLiteral("不分卷")) return 0;
    // "B" must come last, or "200MB" would lose only its "B". For example, "1.5GB" chops to "1.5",
    // and 1.5 × 1073741824 gives 1610612736.
    static const std::pair<const char*, double> kUnits[] = {{"GIB", 1073741824.0}, {"GB", 1073741824.0},
                                                            {"G", 1073741824.0},   {"MIB", 1048576.0},
                                                            {"MB", 1048576.0},     {"M", 1048576.0},
                                                            {"KIB", 1024.0},       {"KB", 1024.0},
                                                            {"K", 1024.0},         {"B", 1.0}};
    // No suffix means megabytes, so "200" gives 209715200.
    double unit = 1048576.0;
    for (const auto& [suffix, size] : kUnits) {
        if (compact.endsWith(QLatin1String(suffix))) {
            compact.chop(static_cast<int>(std::char_traits<char>::length(suffix)));
            unit = size;
            break;
        }
    }
    // A bare unit such as "MB" leaves no number and is refused.
    if (compact.isEmpty()) return std::nullopt;
    const std::wstring number = compact.toStdWString();
    wchar_t* end = nullptr;
    errno = 0;
    const double value = std::wcstod(number.c_str(), &end);
    if (errno == ERANGE || end == number.c_str() || *end != L'\0') return std::nullopt;
    if (!std::isfinite(value) || value <= 0) return std::nullopt;
    const double product = value * unit;
    // The limit is 2^64. Anything at or above it cannot be cast, and the cast drops fractional
    // bytes.
    if (!(product < 18446744073709551616.0)) return std::nullopt;
    return static_cast<std::uint64_t>(product);
}

QString FormatVolumeSize(std::uint64_t bytes) {
    if (bytes == 0) return QStringLiteral("不分卷");
    // 1610612736 is not a whole GB, so it comes out as "1536 MB".
    if (bytes % (1ULL << 30) == 0) return QString::number(bytes >> 30) + QStringLiteral(" GB");
    if (bytes % (1ULL << 20) == 0) return QString::number(bytes >> 20) + QStringLiteral(" MB");
    if (bytes % 1024 == 0) return QString::number(bytes / 1024) + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" B");
}
