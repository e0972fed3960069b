// URL pieces and the rules built on them: cracking a URL as WinHttpCrackUrl does, following a
// redirect's Location, and the file name a package is stored under.
#pragma once

#include <cstdint>
#include <string>

namespace PelkUpdater {

struct UrlParts {
    std::wstring scheme;     // "http" or "https", as written
    std::wstring hostName;   // never empty once cracked; an IPv6 address keeps its brackets
    std::wstring path;       // the path followed by the query; "/" when the URL has neither
    std::uint16_t port = 0;  // the explicit port or the scheme's default
    bool secure = false;     // the scheme is https, in any case
};

// False for anything but an absolute http or https URL with a host (user names, passwords and
// fragments are dropped). Nothing is decoded or escaped.
bool CrackUrl(const std::wstring& url, UrlParts& parts);

// scheme "://" host [":" port when not the scheme's default] path: what a request goes to.
std::wstring RequestUrl(const UrlParts& parts);

// The next URL after a redirect from `current` to `location`:
//   "http://..." or "https://..." (lower case) stands as it is;
//   "//host/path" keeps the current scheme;
//   "/path" keeps scheme, host and a port that is not the scheme's default;
//   anything else replaces what follows the last "/" of the current path (query cut first).
// A current URL that does not crack leaves the Location as it is.
std::wstring ResolveRedirect(const std::wstring& current, const std::wstring& location);

// The name the package of `url` is stored under: the last path segment (query cut, nothing
// decoded); kDefaultInstallerName for an empty, ".", ".." or unsafe name, and for one that would
// take the place of the cache's own files ("updatecfg.ini", "updater.log", a ".download" name).
std::wstring InstallerNameFromUrl(const std::wstring& url);

inline constexpr wchar_t kDefaultInstallerName[] = L"PelkCompressUpdate";

}  // namespace PelkUpdater
