#include "mainwindow/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

bool MoveToDesktopTrash(const QString& path) {
    // The toolkit creates the trash folder but not the data folder holding it, and when that
    // fails it moves the file to a relative "files" folder (the working directory) instead of
    // failing. Making the data folder first avoids that; a result outside an absolute trash
    // folder is moved back and counts as a failure.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString pathInTrash;
    if (!QFile::moveToTrash(path, &pathInTrash)) return false;
    if (QFileInfo(pathInTrash).isAbsolute() && pathInTrash.contains(QLatin1String("Trash"))) return true;
    QFile::rename(pathInTrash, path);
    return false;
}
