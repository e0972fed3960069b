// MD5 digests of packages, as the update service states them.
#pragma once

#include <filesystem>
#include <string>

namespace PelkUpdater {

// The MD5 of the bytes `descriptor` reads from offset 0 to its end (read with pread, so the
// descriptor's position is untouched), as 32 lower-case hexadecimal digits; empty on any failure,
// a failing read included (a digest of part of a file would only ever be a wrong one).
std::wstring DescriptorMd5Hex(int descriptor);

// The same for a file opened by path (a link at the path is not followed); empty when it cannot
// be opened.
std::wstring FileMd5Hex(const std::filesystem::path& path);

// `text` without blanks, tabs, line feeds, carriage returns and "-", lower-cased.
std::wstring NormalizeMd5(const std::wstring& text);

}  // namespace PelkUpdater
