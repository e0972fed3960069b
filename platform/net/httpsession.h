// One HTTP session (WinHttpOpen and the requests made on it) over libcurl's easy interface.
//
// The session only moves bytes: it never follows a redirect itself (the caller decides, with the
// raw "Location" header), speaks nothing but http and https (libcurl would otherwise also fetch
// file://, ftp:// and more), takes a proxy from the environment (http_proxy, https_proxy,
// no_proxy; Windows' automatic proxy has no equivalent here) and has no limit on a whole
// transfer: only the connection (name resolution included) and a stall while sending or
// receiving are timed, so a large download on a slow line still finishes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct HttpSessionOptions {
    std::string userAgent;
    std::chrono::milliseconds connectTimeout{5000};
    // A transfer that moves no byte in either direction for this long fails (waiting for the
    // answer included); libcurl looks about once a second when nothing moves.
    std::chrono::milliseconds stallTimeout{30000};
};

struct HttpOutgoingRequest {
    std::string url;                   // http:// or https:// only
    std::string verb = "GET";          // "GET", "POST" or another token
    std::string body;                  // sent as it is; empty sends no body
    std::vector<std::string> headers;  // whole lines "Name: value", without line ends
};

// Gets the final response of one exchange: its head once, then its body in chunks of at most
// 64 KiB, in order, on the calling thread. Returning false from either stops the transfer.
class HttpResponseReceiver {
public:
    virtual ~HttpResponseReceiver() = default;
    // `contentLength` is what the server announced, nothing when it did not.
    virtual bool OnHead(long status, std::optional<std::uint64_t> contentLength) = 0;
    virtual bool OnBody(std::string_view chunk) = 0;
};

// How one exchange ended.
struct HttpExchange {
    bool responded = false;  // a final (non-1xx) status line and all its headers arrived
    long status = 0;         // that status, 0 when none arrived
    std::string location;    // its raw "Location" header value, empty when it had none
    bool complete = false;   // the whole body arrived and nothing failed
    bool stopped = false;    // the receiver stopped the transfer
    std::string failure;     // libcurl's reason when not complete
};

class HttpSession {
public:
    explicit HttpSession(HttpSessionOptions options);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // False when libcurl could not give a handle; every Send then fails.
    bool IsOpen() const { return handle_ != nullptr; }

    // One request, one final response; blocks until it ended. Redirect statuses are responses
    // like any other.
    HttpExchange Send(const HttpOutgoingRequest& request, HttpResponseReceiver& receiver);

private:
    void* handle_ = nullptr;
    HttpSessionOptions options_;
};

}  // namespace Platform
