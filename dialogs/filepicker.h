// The toolkit's file and folder pickers as every window of the program shows them: drawn by the
// toolkit under the program's style sheet (a desktop's native picker would look like another
// program), with Chinese sizes, dates and type names whatever locale the system runs in, at a
// size that shows names, sizes and dates without cutting them, and under one object name that
// tests look for. Window thread only.
#pragma once

#include <QString>

class CDPI;
class QFileDialog;
class QWidget;

inline constexpr char kFilePickerObjectName[] = "PelkCompressFilePicker";

// Gives `dialog`, before it is shown, everything above.
void PrepareFilePicker(QFileDialog& dialog, const CDPI& dpi);

// The folder picker of the compression and extraction dialogs, titled `title` and opening in the
// folder `start`. The folder chosen; empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start, const CDPI& dpi);
