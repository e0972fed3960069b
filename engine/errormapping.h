// The one mapping from an HRESULT, or an escaped exception, to an ArchiveError.
#pragma once

#include <exception>
#include <string>

#include "engine/archivetypes.h"

namespace PelkArchive {

// E_ABORT -> Cancelled, E_ACCESSDENIED -> AccessDenied; a Windows-facility HRESULT decides by its
// low 16 bits (2 or 3 -> NotFound, 5 or 32 -> AccessDenied, others -> IoError); anything else gets
// `fallback`. systemCode is the HRESULT.
ArchiveError ErrorFromHResult(HRESULT result, ArchiveErrorCode fallback, std::wstring message);

// Code Internal with the exception's text. The text is UTF-8 on this platform and is decoded as
// such (a byte that is not UTF-8 is kept as its escape character, see platform/text/utf.h).
ArchiveError ErrorFromException(const std::exception& exception);
ArchiveError ErrorFromUnknownException();

}  // namespace PelkArchive
