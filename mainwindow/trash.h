// Moving files of a folder to the desktop trash (the recycle bin of the folder view's delete).
#pragma once

#include <QString>

// Moves `path` into the user's trash. False when it could not be moved there; the file is then
// where it was.
bool MoveToDesktopTrash(const QString& path);
