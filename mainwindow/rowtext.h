// The texts of a row that stay numbers in ListItem: its date and its CRC. Formatted when a row is
// painted or matched by the search filter, not when a level is built.
#pragma once

#include <QString>
#include <cstdint>

// "YYYY-MM-DD HH:MM" in local time; empty for 0.
QString FormatListDate(std::uint64_t fileTime);
// The same 16 characters into `text` (not terminated) for years of four digits; false otherwise.
// Window thread only: it remembers the local time of the hours it has seen.
bool ListDateChars(std::uint64_t fileTime, char (&text)[16]);

// Eight upper-case hex digits; empty for 0 (no CRC).
QString CrcText(std::uint32_t crc);
// The eight digits of CrcText for any value, into `text` (not terminated).
void CrcChars(std::uint32_t crc, char (&text)[8]);
