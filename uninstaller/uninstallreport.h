// The uninstall report: one HTTP POST to the report service naming the product, its installed
// version, the device identifier and the channel. Its outcome changes nothing.
#pragma once

#include <filesystem>
#include <string>

namespace PelkUninstaller {

inline constexpr char kReportUserAgent[] = "PelkCompressUninstaller/1.0";
inline constexpr char kReportPath[] = "/api/v1/addreport";
inline constexpr wchar_t kUnknownVersion[] = L"1.0.0.0";

// The text as it goes between double quotes in the body: UTF-8 with a backslash before every
// double quote and backslash, and control characters written \u00XX so the body stays JSON.
std::string EscapedReportText(const std::wstring& text);

// {"software_name":"pelkcompress","version":"V","device_id":"D","channel":"ornu","action":"uninstall"}
std::string ReportBody(const std::wstring& version, const std::wstring& deviceId);

// The version PelkVersion.so in `installDirectory` reports, "1.0.0.0" without one.
std::wstring InstalledVersion(const std::filesystem::path& installDirectory);

// Sends the report (version from `installDirectory`, the keyed device identifier) to the report
// service of the settings; true for a 2xx answer. Every failure gives false and nothing else.
bool SendUninstallReport(const std::filesystem::path& installDirectory);

}  // namespace PelkUninstaller
