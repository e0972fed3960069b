// Extraction and test of RAR items through libarchive, for an engine library that lists RAR
// archives but lacks the codecs to decode them (engine/decoderchoice.h).
//
// The items stay those the engine library listed; libarchive only supplies their data. The
// extraction callback is driven exactly as the library's own Extract drives it (SetTotal, then per
// item GetStream, PrepareOperation, the data, SetOperationResult, with SetCompleted as bytes come),
// so every rule it enforces holds here too: path safety, links skipped with a notice, the overwrite
// question, the write through a temporary, times and modes, cancellation and the error codes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/archivetypes.h"
#include "engine/itemlist.h"
#include "engine/sevenzipinterfaces.h"

namespace PelkArchive {

struct LibarchiveRequest {
    std::vector<std::filesystem::path> volumes;  // the archive, or all volumes of a set in order
    std::wstring password;                       // handed to libarchive when not empty
    const ItemList* items = nullptr;             // the listing, by index
    std::vector<std::uint32_t> indices;          // ascending without repeats; empty for all
    bool testMode = false;
};

// Runs on the calling thread and returns what the library's Extract would: S_OK when every item
// was handed over (each item's own result went to the callback), E_ABORT or the callback's failure
// when the callback stopped it, E_FAIL when the archive could not be opened or its headers could
// not be read (a damaged archive), or a requested item never appeared in it.
HRESULT ExtractThroughLibarchive(const LibarchiveRequest& request, IArchiveExtractCallback* callback);

}  // namespace PelkArchive
