// Rows for a file-system folder and for the drive list, and the texts shown for them.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "app/filetypename.h"
#include "mainwindow/listitem.h"

// The entries of `folder` (not recursive; unreadable entries skipped), sorted.
std::vector<ListItem> ListFolder(const QString& folder);
// "..(上级目录)" followed by "/" and every mounted volume under /media, /mnt and /run/media.
std::vector<ListItem> ListDrives();

// True when both paths name the same file-system object (device and inode), not merely equal text.
bool SameFileObject(const QString& a, const QString& b);
// "桌面", "文档", "下载" for those folders, a volume's name for a mount point, else the path.
QString FolderDisplayName(const QString& path);
