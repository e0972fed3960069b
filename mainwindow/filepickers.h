// The file pickers of the main window: they open in a given folder and look as every picker of
// the program does (dialogs/filepicker.h).
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/archivetypes.h"

class CDPI;
class QWidget;

// Files to add; empty when cancelled.
std::vector<std::filesystem::path> ChooseFilesToAdd(QWidget* parent, const QString& folder, const CDPI& dpi);

// The save picker for a new archive made of `sources`, which suggests the name the quick ZIP
// command would give them (platform/naming/archivenames.h) with the extension of the format
// shown; choosing the other format changes that extension as long as the name still has it.
// `format` in (the filter shown first) and out (the filter chosen, or the one the typed name ends
// with). Nothing when cancelled.
std::optional<std::filesystem::path> ChooseArchiveToCreate(QWidget* parent, const QString& folder,
                                                           const CDPI& dpi,
                                                           const std::vector<std::filesystem::path>& sources,
                                                           PelkArchive::ArchiveFormat& format);

// The name suggested for an archive of `sources` in `format`.
QString SuggestedArchiveName(const std::vector<std::filesystem::path>& sources,
                             PelkArchive::ArchiveFormat format);
