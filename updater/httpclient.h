// The updater's HTTP client: one request whose redirects are followed by hand, as for both of its
// requests (the check and the package download). Time-outs and size limits come from Settings().
#pragma once

#include <filesystem>
#include <string>

namespace PelkUpdater {

inline constexpr char kUserAgent[] = "PelkCompressUpdater/1.0";
// 301, 302, 303, 307 and 308 are followed, each hop with the same verb, body and headers; the
// sixth redirect in a row fails.
inline constexpr int kMaxRedirects = 5;

// Sends `verb` with `body` and the lines of `headerBlock` ("Name: value\r\n"...) to `url`.
// True only for a final 2xx response whose body was stored:
//   - into `responseFile` when it is not empty: the file is created (replacing one that is there,
//     never through a link) only once a 2xx answer arrived, and the body must arrive whole:
//     a dropped connection, a stall, a length that does not match, a failing write, a body over
//     the package limit or more than the free space it announces fail, and the file is removed;
//   - else into `responseText` (emptied first): a transfer that breaks off after the answer keeps
//     what arrived and still counts (a cut JSON text does not parse anyway), but a body over the
//     check response limit fails.
// Any other final status, a redirect without Location, a URL that is not http or https, or no
// answer at all gives false.
bool HttpRequest(const std::wstring& url, const std::string& verb, const std::string& body,
                 const std::wstring& headerBlock, std::string* responseText,
                 const std::filesystem::path& responseFile = {});

// HttpRequest with "POST", the JSON text and "Content-Type: application/json;charset=UTF-8".
bool PostJson(const std::wstring& url, const std::string& json, std::string& responseText);

// HttpRequest with "GET", no headers and no body, into `target`.
bool DownloadFile(const std::wstring& url, const std::filesystem::path& target);

}  // namespace PelkUpdater
