// What a writable handler can hold and which settings it takes, decided by the handler's own name.
// A handler refuses a whole update when it is sent a property it does not know, so every writer
// gets only the settings listed here.
#pragma once

#include "engine/runtimestate.h"

namespace PelkArchive {

enum class CompressionSettings {
    SevenZip,   // "x", "mt", "m", "s", and "he" with a password
    Zip,        // "x", "mt", "m", and "em" with a password
    LevelOnly,  // "x" and "mt": the single-stream compressors
    None,       // tar and WIM store without compression
};

CompressionSettings CompressionSettingsOf(const FormatRecord& format);

// gzip, bzip2 and xz compress one stream: an archive of theirs holds exactly one item.
bool HoldsSingleItem(const FormatRecord& format);

// Only 7z and ZIP encrypt; every other writer would store the data in the clear.
bool CanEncrypt(const FormatRecord& format);

}  // namespace PelkArchive
