/*
 * Runs each request on the session's one libcurl easy handle: Send resets its options, sets them
 * anew, and blocks in curl_easy_perform while three callbacks share a Transfer on Send's stack.
 * The header callback tracks the Location line and hands the final head to the receiver once the
 * blank line ends it; the body callback forwards bytes only after that; the progress callback
 * aborts once nothing moves for the stall limit. Whatever the callbacks recorded in the Transfer
 * is returned as the HttpExchange.
 */
#include "platform/net/httpsession.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace Platform {

namespace {

// Requested as libcurl's receive buffer size, which bounds each body chunk.
constexpr long kChunkBytes = 64 * 1024;

void InitializeLibraryOnce() {
    static std::once_flag once;
    // curl_global_init is not thread-safe, so every session shares this one call.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The back is trimmed of any whitespace so that the line's CR LF goes: "Location: /next\r\n"
    // gives "/next".
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The state one transfer's callbacks share.
struct Transfer {
    CURL* handle = nullptr;
    HttpResponseReceiver* receiver = nullptr;
    std::chrono::milliseconds stallLimit{0};
    HttpExchange exchange;
    std::string pendingLocation;
    std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
    curl_off_t received = 0;
    curl_off_t sent = 0;
    bool stalled = false;

    // False once no byte moved in either direction for longer than the stall limit.
    bool StillMoving(curl_off_t receivedNow, curl_off_t sentNow) {
        const auto now = std::chrono::steady_clock::now();
        if (receivedNow != received || sentNow != sent) {
            received = receivedNow;
            sent = sentNow;
            lastMove = now;
            return true;
        }
        // Recorded so that Send can report "stalled" instead of libcurl's abort message.
        stalled = now - lastMove > stallLimit;
        return !stalled;
    }

    bool OnHeaderLine(std::string_view line) {
        if (StartsWithIgnoringCase(line, "HTTP/")) {
            pendingLocation.clear();  // an interim (1xx) response may come first
        } else if (StartsWithIgnoringCase(line, "Location:")) {
            // 9 is the length of "Location:"; the value is kept raw, not resolved against the URL.
            pendingLocation = Trimmed(line.substr(9));
        } else if (Trimmed(line).empty()) {
            // libcurl passes the blank line that ends each head as a header line of its own.
            return OnHeadEnd();
        }
        return true;
    }

    bool OnHeadEnd() {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        // An interim head such as 100 Continue is skipped; the final head follows it.
        if (status < 200) return true;
        exchange.responded = true;
        exchange.status = status;
        exchange.location = pendingLocation;
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // libcurl gives -1 when the length is unknown, which becomes no value.
        const auto announced = length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt;
        return Continue(receiver->OnHead(status, announced));
    }

    bool Continue(bool receiverWants) {
        if (!receiverWants) exchange.stopped = true;
        return receiverWants;
    }
};

size_t HeaderCallback(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    // Returning fewer bytes than were given makes libcurl abort the transfer.
    return transfer->OnHeaderLine(std::string_view(data, size * count)) ? size * count : 0;
}

size_t BodyCallback(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    // Bytes that arrive before a final head are accepted and dropped so the transfer goes on.
    if (!transfer->exchange.responded) return size * count;
    const bool more = transfer->receiver->OnBody(std::string_view(data, size * count));
    return transfer->Continue(more) ? size * count : 0;
}

int ProgressCallback(void* context, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    // A nonzero return aborts the transfer.
    return static_cast<Transfer*>(context)->StillMoving(received, sent) ? 0 : 1;
}

using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Each "Name:" entry with nothing after the colon makes libcurl leave out that header of its own;
// the caller's lines follow.
HeaderList MakeHeaderList(const std::vector<std::string>& headers) {
    HeaderList list(nullptr, curl_slist_free_all);
    // libcurl's own "Accept: */*" and "Expect: 100-continue" are not ours to send.
    for (const char* line : {"Accept:", "Expect:"})
        list.reset(curl_slist_append(list.release(), line));
    for (const auto& header : headers)
        list.reset(curl_slist_append(list.release(), header.c_str()));
    return list;
}

void SetVerbAndBody(CURL* handle, const HttpOutgoingRequest& request) {
    if (request.verb == "GET" && request.body.empty()) {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        return;
    }
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS; the body outlives the transfer because Send blocks until
    // it ends.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    // Any other verb, including GET with a body, is sent as a custom request line over the POST
    // body setup.
    if (request.verb != "POST") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.verb.c_str());
}

}  // namespace

HttpSession::HttpSession(HttpSessionOptions options) : options_(std::move(options)) {
    InitializeLibraryOnce();
    handle_ = curl_easy_init();
}

HttpSession::~HttpSession() {
    if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

HttpExchange HttpSession::Send(const HttpOutgoingRequest& request, HttpResponseReceiver& receiver) {
    auto* handle = static_cast<CURL*>(handle_);
    if (!handle) {
        HttpExchange none;
        none.failure = "no HTTP session";
        return none;
    }
    // Clears the options left by the previous Send; reset keeps the handle's open connections and
    // caches.
    curl_easy_reset(handle);
    Transfer transfer;
    transfer.handle = handle;
    transfer.receiver = &receiver;
    transfer.stallLimit = options_.stallTimeout;
    const auto headers = MakeHeaderList(request.headers);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, options_.userAgent.c_str());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
    // Enables the progress callback that carries the stall check; no whole-transfer timeout is
    // set.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kChunkBytes);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, HeaderCallback);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, BodyCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    SetVerbAndBody(handle, request);
    const CURLcode result = curl_easy_perform(handle);
    transfer.exchange.complete = result == CURLE_OK;
    // A stop by the receiver also ends up here, with libcurl's write error text and stopped set.
    if (result != CURLE_OK)
        transfer.exchange.failure = transfer.stalled ? "stalled" : curl_easy_strerror(result);
    // The header list is freed when Send returns, so the handle must not keep pointing at it.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    return transfer.exchange;
}

}  // namespace Platform
