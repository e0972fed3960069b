// The update cache folder and the updater's log, "updater.log" in it: one line per event,
// "YYYY-MM-DD hh:mm:ss " in local time, the message, CR LF, in UTF-8. The file is opened for each
// line and written in one append, so lines of several writers interleave whole and the file can
// be read or deleted at any time. It is never rotated or cut.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace PelkUpdater {

inline constexpr char kLogFileName[] = "updater.log";

// $XDG_DATA_HOME (else ~/.local/share) + "/PelkCompress/v3update"; empty when no home is known.
std::filesystem::path UpdateCacheDirectory();

// Creates the cache folder (mode 0700, every missing level) and accepts it only when it is a real
// folder of this user. False when it is not there afterwards or the path is empty.
bool EnsureUpdateCacheDirectory(const std::filesystem::path& folder);

// Appends one line; a line that cannot be written is dropped silently.
void WriteLog(const std::wstring& message);

// The line WriteLog writes for `message` at `localTime`, CR LF included, in UTF-8.
std::string FormatLogLine(const std::tm& localTime, const std::wstring& message);

// Text that came from the network, made safe to stand inside one log line: a backslash becomes
// "\\", every control character and every byte that was not UTF-8 "\xHH" (each line stays one
// line of UTF-8, nothing is lost), and at most `maxCharacters` of it are quoted, followed by "..."
// when more was cut.
std::wstring QuotedServerText(std::wstring_view text, std::size_t maxCharacters = 2048);

}  // namespace PelkUpdater
