// What the update service answers, and how its JSON text is read.
#pragma once

#include <string>
#include <string_view>

namespace PelkUpdater {

struct UpdateInfo {
    std::wstring latestVersion;  // never empty once parsed
    std::wstring downloadUrl;    // never empty once parsed
    std::wstring md5;            // as received; may be empty
    bool forceUpdate = false;
};

// Reads the fields from the object under "data" when there is one, else from the root. Text fields
// take a JSON string or integer ("latestVersion", else "version"; "downloadUrl"; "md5", else
// "MD5"); "forceUpdate" is true for true, a non-zero integer or the strings "1", "true", "TRUE".
// False when the text is not JSON or lacks the latest version or the download URL. Never throws.
bool ParseUpdateInfo(std::string_view responseText, UpdateInfo& info);

}  // namespace PelkUpdater
