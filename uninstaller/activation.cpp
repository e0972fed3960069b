/*
 * Lets a second start of the uninstaller bring the running one forward through a local stream
 * socket named "<lockName>.activate" in the instance lock's folder. ActionListener binds and
 * listens on that socket, and a Qt socket notifier watches it on the window thread. Each accepted
 * connection is closed at once and `activate` is called. AskRunningInstanceToActivate only
 * connects and closes, so the connection itself is the whole message.
 */
#include "uninstaller/activation.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstring>

#include "platform/system/instancelock.h"

namespace PelkUninstaller {

namespace {

// Gives an empty path when the lock folder is unknown; Address then rejects it, so neither side
// touches a socket.
std::string SocketPath(const std::string& lockName) {
    const auto folder = Platform::InstanceLock::Folder();
    return folder.empty() ? std::string() : (folder / (lockName + ".activate")).string();
}

bool Address(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // sun_path must keep the zero left by memset after the text, so a path of the array's full
    // size or longer fails rather than being cut.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

}  // namespace

ActivationListener::ActivationListener(const std::string& lockName, std::function<void()> activate)
    : path_(SocketPath(lockName)), activate_(std::move(activate)) {
    sockaddr_un address{};
    if (!Address(path_, address)) return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    ::unlink(path_.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    // The listener is non-blocking, so accept4 returns -1 once the queue is empty; looping lets
    // several waiting connections in one notification each call activate.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        while (true) {
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) break;
            ::close(client);
            if (activate_) activate_();
        }
    });
}

ActivationListener::~ActivationListener() {
    // The notifier goes first so it is no longer watching the descriptor when it is closed.
    notifier_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

bool AskRunningInstanceToActivate(const std::string& lockName) {
    sockaddr_un address{};
    if (!Address(SocketPath(lockName), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A queued connection counts as success even before the listener accepts it; nothing is
    // written.
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace PelkUninstaller
