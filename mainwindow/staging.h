// Adding files into a sub-folder of an open archive: the sources are mirrored into a temporary tree
// that mirrors the archive's folders, and that tree's top folder is what the engine adds.
#pragma once

#include <QString>
#include <filesystem>
#include <vector>

struct StagingResult {
    std::vector<std::filesystem::path> paths;  // what to give ArchiveEngine::Add
    std::filesystem::path stageRoot;           // remove after the task; empty when none
    bool ok = false;
};

// A new folder under the temporary folder's "PelkCompressStage" (or "PelkCompressDrag"); empty on failure.
std::filesystem::path MakeTemporaryFolder(const char* purpose);

// Removes folders directly under the temporary "PelkCompressDrag" folder last written more than
// 24 hours ago (a drop target may still be reading a younger one). Files there are left alone.
void PurgeOldDragDirectories();
// PurgeOldDragDirectories, then a new drag folder; empty on failure.
std::filesystem::path MakeDragDirectory();

// At the archive root the sources are returned unchanged; below it (innerPrefix "docs/img/") they are
// mirrored into stage/docs/img/ (hard links, or copies keeping their times; colliding names get
// " (1)") and stage/docs is returned.
StagingResult StageFilesForArchive(const std::vector<std::filesystem::path>& sources,
                                   const QString& innerPrefix, QString& error);
