#include "uninstaller/uninstallerentry.h"

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/dui/paintmanager.h"
#include "platform/system/commandlinetext.h"
#include "platform/system/instancelock.h"
#include "platform/system/modulepath.h"
#include "platform/text/utf.h"
#include "uninstaller/activation.h"
#include "uninstaller/cmdline.h"
#include "uninstaller/installfolder.h"
#include "uninstaller/invokinguser.h"
#include "uninstaller/pelkuninstalldlg.h"
#include "uninstaller/selfdelete.h"
#include "uninstaller/uninstallsequence.h"

namespace PelkUninstaller {

namespace {

// The toolkit ends the process when it finds no display; the window could not be made, so the
// uninstaller ends as it would then.
bool HasDisplay() {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    return false;
}

void RunInteractive(int argc, char** argv, const std::filesystem::path& installDirectory, bool removeWhole) {
    if (!HasDisplay()) return;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PelkunInstall"));
    CPaintManagerUI::Initialize(application);
    PelkUnInstallDlg window(installDirectory);
    window.CreateCentered();
    window.ShowWindow(true);
    ActivationListener listener(kInstanceLockName, [&window] { window.BringToFront(); });
    CPaintManagerUI::MessageLoop();
    if (!window.Finished()) return;
    if (removeWhole) {
        StartSelfDelete(installDirectory);
    } else {
        RemoveProductFiles(installDirectory);
    }
}

}  // namespace

int RunUninstallerProgram(int argc, char** argv) {
    // A report whose server closes the connection must fail the request, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    ActForInvokingUser();
    const auto installDirectory = Platform::ExecutableFolder();
    CPaintManagerUI::SetResourcePath(installDirectory / "skin");
    Platform::InstanceLock lock(kInstanceLockName);
    if (lock.state() == Platform::InstanceLock::State::HeldElsewhere) {
        AskRunningInstanceToActivate(kInstanceLockName);
        return 0;
    }
    if (IsInstalledByPackageManager(installDirectory)) {
        std::fputs(
            "PelkCompress was installed by the package manager: remove it with \"apt remove "
            "pelkcompress\".\n",
            stderr);
        return 0;
    }
    const Marlo::core::CCmdLine commandLine(Platform::WideFromUtf8(Platform::CommandLineOf(argc, argv)));
    // Decided before anything is removed: the files that show the folder is the product's go
    // during the sequence.
    const bool removeWhole = MayRemoveWholeFolder(installDirectory);
    if (commandLine.HasSwitch(L"silence")) {
        RunSilentUninstall(installDirectory, removeWhole);
    } else {
        RunInteractive(argc, argv, installDirectory, removeWhole);
    }
    return 0;
}

}  // namespace PelkUninstaller
