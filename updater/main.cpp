// PelkCompressUpdater: started by the user's timers with "/detectupdate" or "/detectupdateloop".
#include "updater/updaterentry.h"

int main(int argc, char** argv) {
    return PelkUpdater::RunUpdaterProgram(argc, argv);
}
