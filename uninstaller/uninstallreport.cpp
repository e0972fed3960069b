/*
 * Builds and sends the uninstall report. SendUninstallReport reads the device identifier into a
 * wide buffer, opens an HTTP session with the settings' time-outs and POSTs a JSON body.
 * ReportBody assembles that body from the installed version and the identifier, each passed
 * through EscapedReportText. StatusOnly returns false from both of its callbacks, so only the
 * exchange's status decides the result.
 */
#include "uninstaller/uninstallreport.h"

#include <cstdio>

#include "platform/net/httpsession.h"
#include "platform/system/versionlibrary.h"
#include "platform/text/utf.h"
#include "uninstaller/deviceid.h"
#include "uninstaller/uninstallersettings.h"

namespace PelkUninstaller {

namespace {

// The report's answer is not read: only its status counts.
class StatusOnly final : public Platform::HttpResponseReceiver {
public:
    bool OnHead(long, std::optional<std::uint64_t>) override { return false; }
    bool OnBody(std::string_view) override { return false; }
};

// The buffer size the identifier is read into, terminator included.
constexpr std::size_t kDeviceIdCapacity = 260;

}  // namespace

std::string EscapedReportText(const std::wstring& text) {
    std::string escaped;
    for (char c : Platform::Utf8FromWide(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            escaped.push_back('\\');
            escaped.push_back(c);
        } else if (byte < 0x20 || byte == 0x7F) {
            char code[7];
            std::snprintf(code, sizeof code, "\\u%04X", byte);
            escaped += code;
        } else {
            escaped.push_back(c);
        }
    }
    return escaped;
}

std::string ReportBody(const std::wstring& version, const std::wstring& deviceId) {
    return R"({"software_name":"pelkcompress","version":")" + EscapedReportText(version) +
           R"(","device_id":")" + EscapedReportText(deviceId) + R"(","channel":"ornu","action":"uninstall"})";
}

std::wstring InstalledVersion(const std::filesystem::path& installDirectory) {
    const auto version = Platform::ReadInstalledVersion(installDirectory);
    // An empty version is treated like a missing one, so both give kUnknownVersion.
    return version && !version->empty() ? *version : std::wstring(kUnknownVersion);
}

bool SendUninstallReport(const std::filesystem::path& installDirectory) {
    const auto& settings = Settings();
    wchar_t deviceId[kDeviceIdCapacity];
    // The capacity passed includes the terminator, so the identifier fits the fixed buffer.
    Marlo::core::ReportLog::getGUID(deviceId, kDeviceIdCapacity);
    Platform::HttpSession session({kReportUserAgent, settings.connectTimeout, settings.stallTimeout});
    // Both are checked before anything is sent, so an empty host gives false without any traffic.
    if (!session.IsOpen() || settings.reportHost.empty()) return false;
    Platform::HttpOutgoingRequest request;
    request.url = "http://" + settings.reportHost + ":" + std::to_string(settings.reportPort) + kReportPath;
    request.verb = "POST";
    request.body = ReportBody(InstalledVersion(installDirectory), deviceId);
    request.headers = {"Content-Type: application/json;charset=UTF-8"};
    StatusOnly receiver;
    const auto exchange = session.Send(request, receiver);
    // No answer at all, or any status outside 200-299, gives false.
    return exchange.responded && exchange.status >= 200 && exchange.status <= 299;
}

}  // namespace PelkUninstaller
