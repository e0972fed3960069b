// The codecs (compression and encryption methods) a loaded engine library carries, by the names it
// gives them ("LZMA2", "Deflate", "7zAES", ...). A format handler can list an archive whose methods
// are missing from this table but cannot decode its items.
#pragma once

#include <string>
#include <vector>

#include "platform/system/dynamiclibrary.h"

namespace PelkArchive {

// The names from the library's GetNumberOfMethods and GetMethodProperty exports, in its order;
// empty when the library lacks those exports (the engine then cannot tell what it decodes).
std::vector<std::wstring> ReadCodecNames(const Platform::DynamicLibrary& library);

}  // namespace PelkArchive
