// The one conversion between the toolkit's text and file-system paths. Both keep every path, also
// names whose bytes are not valid UTF-8 (they travel as private-use characters, platform/text/utf.h).
#pragma once

#include <QString>
#include <filesystem>

#include "platform/text/utf.h"

inline std::filesystem::path PathFromQString(const QString& text) {
    return Platform::PathFromWide(text.toStdWString());
}

inline QString QStringFromPath(const std::filesystem::path& path) {
    return QString::fromStdWString(Platform::WideFromPath(path));
}
