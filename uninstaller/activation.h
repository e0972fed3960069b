// Bringing the running uninstaller's window forward from a second start: a local socket named
// after the instance lock, in the lock's private folder. The running instance listens; a second
// start connects, which is the whole request.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace PelkUninstaller {

class ActivationListener {
public:
    // Listens on the socket of `lockName` (the caller holds that lock, so a socket file left by an
    // ended instance is replaced) and calls `activate` on the window thread for each connection.
    ActivationListener(const std::string& lockName, std::function<void()> activate);
    ~ActivationListener();
    ActivationListener(const ActivationListener&) = delete;
    ActivationListener& operator=(const ActivationListener&) = delete;

    bool IsListening() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string path_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> activate_;
};

// Asks the instance holding `lockName` to bring its window forward; false when none listens
// (a silent uninstall has no window).
bool AskRunningInstanceToActivate(const std::string& lockName);

}  // namespace PelkUninstaller
