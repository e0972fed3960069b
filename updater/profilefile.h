// Writing keys of one section of an INI ("profile") file, as WritePrivateProfileStringW does:
// the keys given are set, every other key, section, comment and blank line is kept as it was.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace PelkUpdater {

using ProfileValues = std::vector<std::pair<std::string, std::string>>;

// Sets each key of `values` in `section` (names compared without regard to ASCII case): an
// existing key keeps its place, a new one follows the section's last key, in the order given;
// a missing section is added at the end. Text is UTF-8; values must not hold CR, LF or NUL.
// The file is replaced through a temporary file beside it (mode 0600). False on any failure,
// which leaves the old file as it was.
bool WriteProfileStrings(const std::filesystem::path& file, const std::string& section,
                         const ProfileValues& values);

}  // namespace PelkUpdater
