/*
 * Walks the numeric entries of a proc-shaped folder and reads each process's exe link, falling
 * back to its short name. Every file is opened through descriptors relative to the root, so the
 * whole walk stays below procRoot.
 */
#include "platform/system/processlist.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <memory>

namespace Platform {

namespace {

// The kernel keeps at most 15 bytes of a program's name as its short name.
constexpr std::size_t kShortNameLimit = 15;

std::optional<pid_t> ProcessId(const char* name) {
    if (!*name) return std::nullopt;
    long value = 0;
    for (const char* c = name; *c; ++c) {
        // Non-digit names are not process ids. The limit is tested before each step, so for "123"
        // value goes 1, 12, 123, and it can never exceed about ten times the limit.
        if (!std::isdigit(static_cast<unsigned char>(*c)) || value > 100000000) return std::nullopt;
        value = value * 10 + (*c - '0');
    }
    return static_cast<pid_t>(value);
}

std::string ExecutableLink(int processFolder) {
    std::array<char, 4096> target{};
    const ssize_t length = ::readlinkat(processFolder, "exe", target.data(), target.size());
    // A link that fills the whole buffer may be cut off, so it is treated as unreadable.
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return {};
    std::string path(target.data(), static_cast<std::size_t>(length));
    // A replaced or removed executable still runs; the kernel marks its link this way.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    return path;
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string NameFromShortName(int processFolder) {
    const int fd = ::openat(processFolder, "comm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::array<char, 64> buffer{};
    const ssize_t length = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    if (length <= 0) return {};
    std::string name(buffer.data(), static_cast<std::size_t>(length));
    if (name.ends_with('\n')) name.pop_back();
    // A name of 15 bytes or more may have been truncated, so it is dropped rather than reported
    // wrong.
    return name.size() < kShortNameLimit ? name : std::string();
}

// The entry's name and path, or an entry without a name when neither can be read.
ProcessEntry Describe(int root, const char* pidName, pid_t pid) {
    ProcessEntry entry{pid, {}, {}};
    // An unreadable or vanished process folder leaves both the name and the path empty.
    const int folder = ::openat(root, pidName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return entry;
    const auto path = ExecutableLink(folder);
    entry.executablePath = path;
    entry.executableName = path.empty() ? NameFromShortName(folder) : FileNameOf(path);
    ::close(folder);
    return entry;
}

}  // namespace

std::optional<std::vector<ProcessEntry>> ListProcesses(const std::filesystem::path& procRoot) {
    const int root = ::open(procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return std::nullopt;
    // fdopendir takes over the duplicate, and closedir closes it. This leaves root open for the
    // openat calls in Describe.
    const int walker = ::dup(root);
    std::unique_ptr<DIR, int (*)(DIR*)> folder(walker >= 0 ? ::fdopendir(walker) : nullptr, ::closedir);
    if (!folder) {
        if (walker >= 0) ::close(walker);
        ::close(root);
        return std::nullopt;
    }
    std::vector<ProcessEntry> processes;
    while (const dirent* entry = ::readdir(folder.get())) {
        const auto pid = ProcessId(entry->d_name);
        if (!pid) continue;
        auto process = Describe(root, entry->d_name, *pid);
        // Entries whose name stayed unknown, including processes that ended after readdir, are
        // skipped.
        if (!process.executableName.empty()) processes.push_back(std::move(process));
    }
    ::close(root);
    return processes;
}

}  // namespace Platform
