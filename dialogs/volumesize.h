// Volume sizes as the user types them: "200 MB", "1.5 GB", "512 KB", "200" (megabytes), "0" or
// "不分卷" for no volumes.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// White space is ignored and letters may be in any case; units G(i)B, M(i)B, K(i)B (binary) and B.
// Nothing for a text that is not a positive finite size (or 0 / 不分卷), or that overflows 64 bits.
std::optional<std::uint64_t> ParseVolumeSize(const QString& text);
// "不分卷", or the largest of GB, MB, KB, B that divides the count; parses back to the same count.
QString FormatVolumeSize(std::uint64_t bytes);
