// The name an item gets when its archive stores none (the content of a gzip, bzip2, xz, Z, zstd or
// lzma stream), made from the archive's own file name as the engine library's command line makes
// it, so that listing and extraction agree with it.
#pragma once

#include <string>

#include "engine/runtimestate.h"

namespace PelkArchive {

// The archive's file name with the format's extension replaced by what the format adds for it
// ("report.pdf.gz" -> "report.pdf", "x.tgz" -> "x.tar", "x.taz" -> "x.tar"). A name that ends in
// another extension loses that one; a name without any ("data", ".gz") gets "~" appended when the
// format adds nothing. Trailing blanks are dropped.
std::wstring UnnamedItemPath(const std::wstring& archiveFileName, const FormatRecord& format);

}  // namespace PelkArchive
