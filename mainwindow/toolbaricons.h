// The main window's toolbar and view-mode icons, drawn as simple line art in the accent colour so
// they stay crisp at any scale and need no image files.
#pragma once

#include <QIcon>
#include <QString>

// Names: "add", "extract", "test", "delete", "image_compress", "tools", "list", "grid".
QIcon ToolbarIcon(const QString& name);
