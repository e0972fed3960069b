// Reads what a handler reports about its archive as a whole into ArchiveProblems: the error and
// warning flag words and texts among its archive properties.
#pragma once

#include "engine/archiveproblems.h"
#include "engine/sevenzipinterfaces.h"

namespace PelkArchive {

// Nothing for a null handler.
ArchiveProblems ReadArchiveProblems(IInArchive* archive);

}  // namespace PelkArchive
