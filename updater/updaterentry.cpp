#include "updater/updaterentry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>

#include "platform/system/commandlinetext.h"
#include "platform/system/instancelock.h"
#include "updater/updaterun.h"

namespace PelkUpdater {

bool HasUpdateSwitch(std::string_view commandLine) {
    std::string lower(commandLine);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 4> kSwitches = {"/detectupdate", "-detectupdate",
                                                           "/detectupdateloop", "-detectupdateloop"};
    return std::any_of(kSwitches.begin(), kSwitches.end(),
                       [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

int RunUpdaterProgram(int argc, const char* const* argv) {
    if (!HasUpdateSwitch(Platform::CommandLineOf(argc, argv))) return kExitSuccess;
    // A server that closes its end while a request is sent must fail the request, not end the
    // program without a log line. (The installer is started with default signal handling.)
    std::signal(SIGPIPE, SIG_IGN);
    Platform::InstanceLock lock(kInstanceLockName);
    switch (lock.state()) {
        case Platform::InstanceLock::State::Failed:
            return kExitFailure;
        case Platform::InstanceLock::State::HeldElsewhere:
            return kExitSuccess;
        case Platform::InstanceLock::State::Acquired:
            break;
    }
    return RunUpdateCheck() ? kExitSuccess : kExitFailure;
}

}  // namespace PelkUpdater
