/*
 * Parses URLs with libcurl's URL API and builds, from the parsed pieces, the request target, a
 * redirect's next URL and the package's cache file name. CrackUrl is the base of the other
 * functions here. A parse failure falls back to the Location as given or to kDefaultInstallerName.
 */
#include "updater/urls.h"

#include <curl/curl.h>

#include <algorithm>
#include <cwctype>
#include <memory>

#include "platform/text/utf.h"

namespace PelkUpdater {

namespace {

// Longer names than this are refused by most Linux file systems.
constexpr std::size_t kMaxInstallerNameBytes = 200;

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// Returns an empty string on any curl error or null output, so callers treat empty as absent. The
// text curl allocated is copied and then released with curl_free.
std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return {};
    std::string value(text);
    curl_free(text);
    return value;
}

std::uint16_t DefaultPort(bool secure) {
    return secure ? 443 : 80;
}

bool IsLowerCaseAbsolute(const std::wstring& location) {
    return location.starts_with(L"http://") || location.starts_with(L"https://");
}

// https on port 443 gives just the host, while https on 8443 gives host:8443.
std::wstring Authority(const UrlParts& parts) {
    std::wstring authority = parts.hostName;
    if (parts.port != DefaultPort(parts.secure)) authority += L":" + std::to_wstring(parts.port);
    return authority;
}

// This is the folder a relative Location resolves against. For /a/b/setup.run?x=1 the query is cut
// and /a/b/ is kept; a path with no slash falls back to /.
std::wstring PathFolder(const std::wstring& pathWithQuery) {
    const auto path = pathWithQuery.substr(0, pathWithQuery.find(L'?'));
    const auto slash = path.rfind(L'/');
    return slash == std::wstring::npos ? L"/" : path.substr(0, slash + 1);
}

bool IsUnsafeNameCharacter(wchar_t c) {
    return c < 0x20 || c == 0x7F || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos;
}

// The name is compared in lower case, so Updater.LOG or Setup.DOWNLOAD are refused just like their
// lower-case forms.
bool IsReservedName(const std::wstring& name) {
    std::wstring lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    return lower == L"updatecfg.ini" || lower == L"updater.log" || lower.ends_with(L".download");
}

bool IsUsableInstallerName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." &&
           std::none_of(name.begin(), name.end(), IsUnsafeNameCharacter) && !IsReservedName(name) &&
           Platform::Utf8FromWide(name).size() <= kMaxInstallerNameBytes;
}

}  // namespace

bool CrackUrl(const std::wstring& url, UrlParts& parts) {
    UrlHandle handle(curl_url(), curl_url_cleanup);
    if (!handle) return false;
    if (curl_url_set(handle.get(), CURLUPART_URL, Platform::Utf8FromWide(url).c_str(), 0) != CURLUE_OK)
        return false;
    const auto scheme = UrlPart(handle.get(), CURLUPART_SCHEME);
    const auto host = UrlPart(handle.get(), CURLUPART_HOST);
    // CURLU_DEFAULT_PORT makes a URL without an explicit port report its scheme's default, 80 or
    // 443.
    const auto port = UrlPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if ((scheme != "http" && scheme != "https") || host.empty() || port.empty()) return false;
    auto path = UrlPart(handle.get(), CURLUPART_PATH);
    if (path.empty()) path.push_back('/');
    if (const auto query = UrlPart(handle.get(), CURLUPART_QUERY); !query.empty()) path += "?" + query;
    // The scheme as written: curl reports it in lower case.
    const auto written = Platform::Utf8FromWide(url).substr(0, scheme.size());
    parts.scheme = Platform::WideFromUtf8(written);
    parts.hostName = Platform::WideFromUtf8(host);
    parts.path = Platform::WideFromUtf8(path);
    parts.port = static_cast<std::uint16_t>(std::stoul(port));
    parts.secure = scheme == "https";
    return true;
}

std::wstring RequestUrl(const UrlParts& parts) {
    return parts.scheme + L"://" + Authority(parts) + parts.path;
}

std::wstring ResolveRedirect(const std::wstring& current, const std::wstring& location) {
    if (IsLowerCaseAbsolute(location)) return location;
    UrlParts parts;
    if (!CrackUrl(current, parts)) return location;
    if (location.starts_with(L"//")) return parts.scheme + L":" + location;
    const auto base = parts.scheme + L"://" + Authority(parts);
    if (location.starts_with(L"/")) return base + location;
    return base + PathFolder(parts.path) + location;
}

std::wstring InstallerNameFromUrl(const std::wstring& url) {
    UrlParts parts;
    if (!CrackUrl(url, parts)) return kDefaultInstallerName;
    const auto path = parts.path.substr(0, parts.path.find(L'?'));
    const auto slash = path.rfind(L'/');
    auto name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return IsUsableInstallerName(name) ? name : std::wstring(kDefaultInstallerName);
}

}  // namespace PelkUpdater
