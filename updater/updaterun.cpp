/*
 * Drives one update run. RunUpdateCheck finds the install folder from the running executable's
 * path and passes it to RunUpdateCheckFor. That function reads the installed version, posts the
 * fixed request body to the URL built from Settings(), parses the reply and compares versions.
 * Only an installed version older than the service's latest passes control on to RunPackagePhase;
 * each earlier failure is logged and returns false.
 */
#include "updater/updaterun.h"

#include "platform/system/modulepath.h"
#include "platform/text/utf.h"
#include "updater/httpclient.h"
#include "updater/updatelog.h"
#include "updater/updatersettings.h"
#include "updater/versions.h"

namespace PelkUpdater {

namespace {

std::wstring Quoted(const std::wstring& serverText) {
    return QuotedServerText(serverText);
}

void LogUpdateInfo(const UpdateInfo& info, int comparison) {
    WriteLog(L"Update info. latestVersion=" + Quoted(info.latestVersion) + L", downloadUrl=" +
             Quoted(info.downloadUrl) + L", forceUpdate=" + (info.forceUpdate ? L"true" : L"false") +
             L", versionCompare=" + std::to_wstring(comparison));
}

}  // namespace

std::wstring CheckUrl() {
    const auto& settings = Settings();
    std::wstring url = L"http://" + Platform::WideFromUtf8(settings.serviceHost);
    if (settings.servicePort != 80) url += L":" + std::to_wstring(settings.servicePort);
    return url + Platform::WideFromUtf8(kCheckPath);
}

bool RunUpdateCheck() {
    // The whole path: a folder cut to some length would load another folder's version library.
    const auto executable = Platform::ExecutablePath();
    if (executable.empty()) {
        WriteLog(L"Install directory unknown: the executable path cannot be read");
        return false;
    }
    return RunUpdateCheckFor(executable.parent_path());
}

bool RunUpdateCheckFor(const std::filesystem::path& installDirectory) {
    const auto currentVersion = GetCurrentVersion(installDirectory);
    WriteLog(L"Update check started. installDirectory=" + Platform::WideFromPath(installDirectory) +
             L", currentVersion=" + currentVersion);
    std::string response;
    if (!PostJson(CheckUrl(), kCheckRequestBody, response)) {
        WriteLog(L"PostJson checkupdates failed");
        return false;
    }
    UpdateInfo info;
    if (!ParseUpdateInfo(response, info)) {
        WriteLog(L"ParseUpdateInfo failed. response=" + Quoted(Platform::WideFromUtf8(response)));
        return false;
    }
    const int comparison = CompareVersions(currentVersion, info.latestVersion);
    LogUpdateInfo(info, comparison);
    // Installed 1.2.0 against latest 1.2 compares as 0 and ends here with true, because a run that
    // needs no update counts as a success.
    if (comparison >= 0) {
        WriteLog(
            L"No update required. Local version is same or newer; forceUpdate is ignored without a newer "
            L"version.");
        return true;
    }
    return RunPackagePhase(info, installDirectory);
}

}  // namespace PelkUpdater
