#include "uninstaller/productprocesses.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/processlist.h"
#include "uninstaller/productlayout.h"
#include "uninstaller/uninstallersettings.h"

namespace PelkUninstaller {

namespace {

bool IsProductProgram(const Platform::ProcessEntry& process, const std::filesystem::path& installDirectory) {
    if (!std::any_of(std::begin(kProductProcesses), std::end(kProductProcesses),
                     [&](const char* name) { return process.executableName == name; }))
        return false;
    return !process.executablePath.empty() &&
           process.executablePath.parent_path().lexically_normal() == installDirectory.lexically_normal();
}

// True while the process exists and has not ended (an ended child its parent has not reaped yet
// is a zombie: it holds no file any more).
bool IsRunning(const std::filesystem::path& processRoot, pid_t pid) {
    std::ifstream stat(processRoot / std::to_string(pid) / "stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X' && state != 'x';
}

// Waits until none of `pids` runs or `limit` has passed; returns those still running.
std::vector<pid_t> WaitForEnd(const std::filesystem::path& processRoot, std::vector<pid_t> pids,
                              std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        std::erase_if(pids, [&](pid_t pid) { return !IsRunning(processRoot, pid); });
        if (pids.empty() || std::chrono::steady_clock::now() >= end) return pids;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

void StopProductProcesses(const std::filesystem::path& installDirectory) {
    const auto& settings = Settings();
    const auto processes = Platform::ListProcesses(settings.processRoot);
    if (!processes) return;
    const pid_t self = ::getpid();
    const pid_t parent = ::getppid();
    std::vector<pid_t> targets;
    // In the order of the product's names, as the programs depend on each other.
    for (const char* name : kProductProcesses) {
        for (const auto& process : *processes) {
            if (process.executableName != name || process.pid == self || process.pid == parent) continue;
            if (IsProductProgram(process, installDirectory)) targets.push_back(process.pid);
        }
    }
    if (targets.empty()) return;
    for (pid_t pid : targets)
        ::kill(pid, SIGTERM);
    auto remaining = WaitForEnd(settings.processRoot, targets, settings.processGrace);
    for (pid_t pid : remaining)
        ::kill(pid, SIGKILL);
    WaitForEnd(settings.processRoot, remaining, std::chrono::milliseconds(2000));
}

}  // namespace PelkUninstaller
