// The main program's command line: one mode per process.
#pragma once

#include <QString>
#include <QStringList>

enum class ProgramMode { MainWindow, CompressDialog, CompressZip, ExtractDialog, ExtractHere, ExtractFolder };

struct ProgramCommand {
    ProgramMode mode = ProgramMode::MainWindow;
    QStringList paths;  // the compress modes: arguments 2..n; the extract modes: argument 2
    QString openPath;   // the main window: argument 1 when present and not empty
};

// `arguments` is the whole vector, program name first. The switch must be the whole of argument 1,
// exactly; a switch whose required path is missing selects the main window, which is then asked to
// open the switch text as a path.
ProgramCommand ParseProgramCommand(const QStringList& arguments);
