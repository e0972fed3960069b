/*
 * Writes the parsed update answer and the installer's path as the [update] section of the record
 * file, refusing an answer with line-breaking characters before anything is written.
 */
#include "updater/updaterecord.h"

#include "platform/text/utf.h"
#include "updater/profilefile.h"

namespace PelkUpdater {

namespace {

bool IsOneLine(const std::wstring& text) {
    // The explicit length 3 includes the NUL, at which a plain literal would end.
    return text.find_first_of(std::wstring(L"\r\n\0", 3)) == std::wstring::npos;
}

}  // namespace

bool CanBeRecorded(const UpdateInfo& info) {
    return IsOneLine(info.latestVersion) && IsOneLine(info.downloadUrl) && IsOneLine(info.md5);
}

bool WriteUpdateRecord(const std::filesystem::path& cacheDirectory, const UpdateInfo& info,
                       const std::filesystem::path& installerPath) {
    if (!CanBeRecorded(info)) return false;
    const ProfileValues values = {
        {"latestVersion", Platform::Utf8FromWide(info.latestVersion)},
        {"downloadUrl", Platform::Utf8FromWide(info.downloadUrl)},
        {"installerPath", installerPath.string()},
        {"md5", Platform::Utf8FromWide(info.md5)},
        {"forceUpdate", info.forceUpdate ? "1" : "0"},
    };
    // The order of values is the order in which missing keys are added.
    return WriteProfileStrings(cacheDirectory / kUpdateRecordFileName, "update", values);
}

}  // namespace PelkUpdater
