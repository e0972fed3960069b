// One row of the main window's file list, and the kinds of location and presentation it shows.
#pragma once

#include <QString>
#include <cstdint>
#include <limits>

enum class LocationKind { Computer = 0, Folder = 1, Archive = 2 };
enum class ViewMode { Details = 0, List = 1, LargeIcons = 2 };

struct ListItem {
    static constexpr std::uint64_t kUnknownSize = std::numeric_limits<std::uint64_t>::max();
    static constexpr std::uint32_t kNoIndex = std::numeric_limits<std::uint32_t>::max();

    QString name;
    // Texts a row shares with many others (one string per kind, not per row); dates and CRCs stay
    // numbers and are formatted when a row is painted or matched, so a level of a million rows
    // formats nothing while it is built.
    QString type;  // "文件夹", the file type's description, "文件", "磁盘" or "系统文件夹"
    std::uint64_t modified = 0;  // FILETIME ticks; 0 when unknown
    QString method;              // archive rows only
    std::uint32_t crc = 0;       // archive rows only; 0 when none (shown as no text)
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    QString path;  // file-system path (folder view, drive list); empty in archive views
    std::uint32_t archiveIndex = kNoIndex;
    QString innerPath;  // path inside the archive; folders end with "/"
    bool isFolder = false;
};
