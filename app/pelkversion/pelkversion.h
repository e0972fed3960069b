// PelkVersion.so: reports the installed product version.
//
// GetPelkVersion returns a NUL-terminated UTF-16 text of four dot-separated decimal components,
// or null when there is no version. The text is static: it stays valid and unchanged while the
// library is loaded, and callers never free it.
#pragma once

extern "C" const char16_t* GetPelkVersion();
