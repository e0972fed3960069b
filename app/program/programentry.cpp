#include "app/program/programentry.h"

#include <QApplication>

#include "app/program/commandline.h"
#include "app/program/programmodes.h"
#include "platform/dui/paintmanager.h"
#include "platform/system/localzone.h"
#include "platform/system/temporaryoutputs.h"
#include "platform/text/characterlocale.h"

int RunProgram(int argc, char** argv) {
    // Before any worker starts: an archive being written when the program is ended by a signal
    // leaves no temporary file behind.
    Platform::InstallTemporaryOutputCleanup();
    Platform::ReadLocalZoneOnce();
    QApplication application(argc, argv);
    // After the toolkit, which sets the whole locale from the environment; before any window loads
    // the engine library, which converts byte names with the character locale.
    Platform::UseUtf8CharacterLocale();
    QApplication::setApplicationName(QStringLiteral("PelkCompress"));
    CPaintManagerUI::Initialize(application);
    const ProgramCommand command = ParseProgramCommand(QApplication::arguments());
    if (command.mode == ProgramMode::MainWindow) return RunMainWindow(command.openPath);
    return RunSinglePurposeMode(command);
}
