// The type description every window shows for a file: the system's description of its extension
// in the interface language, "文件" when the system knows none. Window thread only (it keeps a
// cache by extension).
#pragma once

#include <QString>

QString FileTypeName(const QString& fileName);
