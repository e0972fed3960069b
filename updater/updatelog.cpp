/*
 * Formats and appends the updater's log lines in the cache folder, and escapes server text for
 * them. WriteLog finds and creates the folder, stamps local time and hands the formatted line to a
 * single append; any failure along the way drops the line.
 */
#include "updater/updatelog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/system/xdgfolders.h"
#include "platform/text/utf.h"

namespace PelkUpdater {

namespace {

// C0 controls, DEL and the C1 range 0x80 to 0x9F.
bool IsControl(wchar_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

// Four characters and the terminator fit the eight-wide buffer.
std::wstring HexEscape(unsigned byte) {
    wchar_t buffer[8];
    std::swprintf(buffer, 8, L"\\x%02X", byte);
    return buffer;
}

std::wstring Escaped(wchar_t c) {
    if (c == L'\\') return L"\\\\";
    if (IsControl(c)) return HexEscape(static_cast<unsigned>(c));
    // A byte that was not UTF-8 (see platform/text/utf.h) would reach the file as that raw byte.
    if (c >= Platform::kFirstEscapedByte && c <= Platform::kLastEscapedByte) return HexEscape(c - 0xEF00u);
    return std::wstring(1, c);
}

void AppendWhole(const std::filesystem::path& file, const std::string& line) {
    // Opened anew for each line; O_NOFOLLOW refuses a link at the log's name, and the result of
    // write is not acted on.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

}  // namespace

std::filesystem::path UpdateCacheDirectory() {
    const auto dataHome = Platform::DataHomeFolder();
    return dataHome.empty() ? dataHome : dataHome / "PelkCompress" / "v3update";
}

bool EnsureUpdateCacheDirectory(const std::filesystem::path& folder) {
    return !folder.empty() && Platform::EnsurePrivateFolder(folder, 0700);
}

std::string FormatLogLine(const std::tm& localTime, const std::wstring& message) {
    char prefix[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions; the prefix is 20
    // characters.
    std::snprintf(prefix, sizeof prefix, "%04u-%02u-%02u %02u:%02u:%02u ", localTime.tm_year + 1900u,
                  localTime.tm_mon + 1u, static_cast<unsigned>(localTime.tm_mday),
                  static_cast<unsigned>(localTime.tm_hour), static_cast<unsigned>(localTime.tm_min),
                  static_cast<unsigned>(localTime.tm_sec));
    return prefix + Platform::Utf8FromWide(message) + "\r\n";
}

void WriteLog(const std::wstring& message) {
    const auto folder = UpdateCacheDirectory();
    if (!EnsureUpdateCacheDirectory(folder)) return;
    ::tzset();
    const std::time_t now = std::time(nullptr);
    std::tm localTime{};
    if (!::localtime_r(&now, &localTime)) return;
    AppendWhole(folder / kLogFileName, FormatLogLine(localTime, message));
}

// maxCharacters counts input characters, so escaping can lengthen the result: 3000 characters with
// the default 2048 give 2048 escaped ones plus "...".
std::wstring QuotedServerText(std::wstring_view text, std::size_t maxCharacters) {
    std::wstring quoted;
    const auto shown = text.substr(0, maxCharacters);
    for (const wchar_t c : shown)
        quoted += Escaped(c);
    if (shown.size() < text.size()) quoted += L"...";
    return quoted;
}

}  // namespace PelkUpdater
