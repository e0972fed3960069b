// The commands of pelkarc, each returning the engine's ArchiveError.
#pragma once

#include "engine/archiveengine.h"
#include "tools/pelkarc/commandline.h"

namespace PelkArc {

PelkArchive::ArchiveError RunCommand(PelkArchive::ArchiveEngine& engine, const CommandLine& line);

}  // namespace PelkArc
