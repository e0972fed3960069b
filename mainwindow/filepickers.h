// The file pickers of the main window: they open in a given folder, at a size that shows names,
// sizes and dates without cutting them, under one object name tests look for.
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

// The save picker for a new archive; `format` in (the filter shown first) and out (the filter
// chosen, or the one the typed name ends with). Nothing when cancelled.
std::optional<std::filesystem::path> ChooseArchiveToCreate(QWidget* parent, const QString& folder,
                                                           const CDPI& dpi,
                                                           PelkArchive::ArchiveFormat& format);
