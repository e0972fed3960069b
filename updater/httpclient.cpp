/*
 * Implements the updater's HTTP requests on Platform::HttpSession. HttpRequest opens one session,
 * splits the header block into lines and chooses a receiver: FileReceiver for a download,
 * TextReceiver otherwise. Exchange sends the request and, on a redirect status, resolves Location
 * against the current URL and resends with the same receiver. Each hop's head therefore reaches
 * the receiver, which stores only a 2xx body. The final exchange together with the receiver's
 * state decides the result.
 */
#include "updater/httpclient.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/net/httpsession.h"
#include "platform/text/utf.h"
#include "updater/updatersettings.h"
#include "updater/urls.h"

namespace PelkUpdater {

namespace {

bool IsSuccess(long status) {
    return status >= 200 && status <= 299;
}

bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::vector<std::string> HeaderLines(const std::wstring& block) {
    std::vector<std::string> lines;
    const auto text = Platform::Utf8FromWide(block);
    // Splits on CRLF and drops empty lines: "A: 1\r\n\r\nB: 2" yields "A: 1" and "B: 2". A last
    // piece without CRLF is kept, and start moving past the end stops the loop.
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Collects a 2xx body as text, up to a limit.
class TextReceiver : public Platform::HttpResponseReceiver {
public:
    TextReceiver(std::string& text, std::uint64_t limit) : text_(text), limit_(limit) {}

    bool OnHead(long status, std::optional<std::uint64_t> contentLength) override {
        // Reset on every head, so a redirect's body is read through but never stored. A 2xx clears
        // the text left from any earlier use.
        storing_ = IsSuccess(status);
        if (storing_) text_.clear();
        // Only a 2xx with an announced length over the limit is refused here. An unknown length is
        // checked chunk by chunk in OnBody.
        return !storing_ || !contentLength || *contentLength <= limit_;
    }
    bool OnBody(std::string_view chunk) override {
        if (!storing_) return true;
        // With a limit of 100 and 90 bytes stored, a 20-byte chunk is refused, and none of it is
        // appended.
        if (text_.size() + chunk.size() > limit_) return false;
        text_.append(chunk);
        return true;
    }

private:
    std::string& text_;
    std::uint64_t limit_;
    bool storing_ = false;
};

// Streams a 2xx body into a file it creates only then; removes the file unless Keep() is called.
class FileReceiver : public Platform::HttpResponseReceiver {
public:
    FileReceiver(std::filesystem::path path, std::uint64_t limit) : path_(std::move(path)), limit_(limit) {}
    ~FileReceiver() override {
        if (fd_ >= 0) ::close(fd_);
        if (created_ && !kept_) ::unlink(path_.c_str());
    }
    FileReceiver(const FileReceiver&) = delete;
    FileReceiver& operator=(const FileReceiver&) = delete;

    bool OnHead(long status, std::optional<std::uint64_t> contentLength) override {
        storing_ = IsSuccess(status);
        if (!storing_) return true;
        // The announced length is checked against both the package limit and the free space before
        // any file exists.
        if (contentLength && (*contentLength > limit_ || *contentLength > FreeBytes())) return false;
        // A new file, not one that a hard link shares with another name.
        ::unlink(path_.c_str());
        // O_EXCL with O_CREAT fails if anything reappeared at the path, a link included. The new
        // file is readable and writable by its owner only.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        // created_ lets the destructor remove a file that was opened. An open failure returns
        // false and so stops the transfer.
        created_ = fd_ >= 0;
        return created_;
    }
    bool OnBody(std::string_view chunk) override {
        if (!storing_) return true;
        // Counted before writing, so a body without an announced length still stops once it passes
        // the limit.
        written_ += chunk.size();
        return written_ <= limit_ && WriteWhole(chunk);
    }
    // True when the file holds the whole body and was closed without error.
    bool Keep() {
        // A failing close leaves kept_ false, so the destructor unlinks the file. A second Keep
        // finds fd_ at -1 and gives false.
        const bool closed = fd_ >= 0 && ::close(fd_) == 0;
        fd_ = -1;
        kept_ = closed;
        return kept_;
    }

private:
    bool WriteWhole(std::string_view data) {
        while (!data.empty()) {
            const ssize_t done = ::write(fd_, data.data(), data.size());
            if (done < 0 && errno == EINTR) continue;
            // A zero-byte write counts as a failure, so the loop cannot spin without progress.
            if (done <= 0) return false;
            data.remove_prefix(static_cast<std::size_t>(done));
        }
        return true;
    }
    std::uint64_t FreeBytes() const {
        struct statvfs info {};
        const auto folder = path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
        if (::statvfs(folder.c_str(), &info) != 0) return UINT64_MAX;  // the writes will tell
        // Blocks available to unprivileged users times the fragment size.
        return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    }

    std::filesystem::path path_;
    std::uint64_t limit_;
    int fd_ = -1;
    bool storing_ = false;
    bool created_ = false;
    bool kept_ = false;
    std::uint64_t written_ = 0;
};

Platform::HttpSessionOptions SessionOptions() {
    const auto& settings = Settings();
    return {kUserAgent, settings.connectTimeout, settings.stallTimeout};
}

// The final exchange of `request`, its redirects followed; nothing when a hop cannot be made.
std::optional<Platform::HttpExchange> Exchange(Platform::HttpSession& session, std::wstring url,
                                               Platform::HttpOutgoingRequest request,
                                               Platform::HttpResponseReceiver& receiver) {
    // hops counts the redirects followed. With kMaxRedirects 5, the sixth redirect raises hops to
    // 6 and fails before its target is requested.
    for (int hops = 0;;) {
        UrlParts parts;
        // Checked on every hop, so a redirect to a URL that CrackUrl refuses also ends with
        // nothing.
        if (!CrackUrl(url, parts)) return std::nullopt;
        request.url = Platform::Utf8FromWide(RequestUrl(parts));
        auto exchange = session.Send(request, receiver);
        // No response, or a status that is not a redirect, is the final exchange.
        if (!exchange.responded || !IsRedirect(exchange.status)) return exchange;
        if (exchange.location.empty()) return std::nullopt;
        url = ResolveRedirect(url, Platform::WideFromUtf8(exchange.location));
        if (++hops > kMaxRedirects) return std::nullopt;
    }
}

}  // namespace

bool HttpRequest(const std::wstring& url, const std::string& verb, const std::string& body,
                 const std::wstring& headerBlock, std::string* responseText,
                 const std::filesystem::path& responseFile) {
    Platform::HttpSession session(SessionOptions());
    if (!session.IsOpen()) return false;
    const Platform::HttpOutgoingRequest request{{}, verb, body, HeaderLines(headerBlock)};
    if (!responseFile.empty()) {
        FileReceiver receiver(responseFile, Settings().maxPackageBytes);
        const auto exchange = Exchange(session, url, request, receiver);
        // Keep comes last, so it runs only after a complete 2xx. Any earlier failure leaves the
        // file for the destructor to remove.
        return exchange && IsSuccess(exchange->status) && exchange->complete && receiver.Keep();
    }
    std::string discarded;
    // Without responseText the body is collected into a local string and dropped.
    TextReceiver receiver(responseText ? *responseText : discarded, Settings().maxCheckResponseBytes);
    const auto exchange = Exchange(session, url, request, receiver);
    // A cut transfer still counts, but one the receiver stopped (over the limit) does not.
    return exchange && exchange->responded && IsSuccess(exchange->status) && !exchange->stopped;
}

bool PostJson(const std::wstring& url, const std::string& json, std::string& responseText) {
    return HttpRequest(url, "POST", json, L"Content-Type: application/json;charset=UTF-8\r\n", &responseText);
}

bool DownloadFile(const std::wstring& url, const std::filesystem::path& target) {
    return HttpRequest(url, "GET", {}, {}, nullptr, target);
}

}  // namespace PelkUpdater
