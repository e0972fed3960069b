// Which decoder extracts the items of an archive a format handler opened. The engine library can
// carry a handler without the codecs its archives need: a build without the RAR codecs lists RAR
// archives but ends every compressed item with "unsupported method". Those are decoded through
// libarchive instead (engine/libarchive/), while opening and listing stay with the handler.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/archivetypes.h"

namespace PelkArchive {

// Libarchive for the "Rar" handler (RAR 1.5 to 4) when any of the codecs Rar1, Rar2 and Rar3 is
// missing from `codecNames`, and for "Rar5" when Rar5 is; the engine for every other handler, and
// when `codecNames` is empty (a library that does not report its codecs). Names ignore case.
ExtractDecoder ChooseExtractDecoder(std::wstring_view formatName,
                                    const std::vector<std::wstring>& codecNames);

}  // namespace PelkArchive
