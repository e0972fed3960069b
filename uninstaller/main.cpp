// PelkunInstall: removes the product, silently with "-silence", else through its window.
#include "uninstaller/uninstallerentry.h"

int main(int argc, char** argv) {
    return PelkUninstaller::RunUninstallerProgram(argc, argv);
}
