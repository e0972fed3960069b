// What one extraction did with the items it reached, beyond the error it returns: the files it
// wrote, the items it left out and why, and where it stopped. Every front end shows it in its own
// words (the windows' summary, pelkarc's last line); the engine only gathers the facts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/archivetypes.h"

namespace PelkArchive {

struct ExtractReport {
    std::uint64_t filesWritten = 0;  // files created or replaced (folders not counted)
    // Item paths as the archive lists them, in the order the items were reached.
    std::vector<std::wstring> keptExisting;  // a file was in the way and was left as it was
    std::vector<std::wstring> skippedLinks;  // links are never created
    std::vector<std::wstring> damaged;       // the item's data did not decode; nothing was written
    // The error the extraction ended with (code None when it ran to the end) and the item it was
    // at when that error arose (empty when the failure concerns no single item).
    ArchiveError stop;
    std::wstring stopItem;

    bool Stopped() const { return !stop.Ok() && stop.code != ArchiveErrorCode::Cancelled; }
    // Anything left out, or a stop at an item: what a summary is shown for. A clean extraction and
    // a cancellation need none, nor does a failure that concerns no item or a wrong password, which
    // is about the archive rather than the item it showed at (an ordinary error box asks for another).
    bool NeedsSummary() const {
        if (stop.code == ArchiveErrorCode::Cancelled) return false;  // a cancelled job shows nothing
        if (!keptExisting.empty() || !skippedLinks.empty() || !damaged.empty()) return true;
        return Stopped() && !stopItem.empty() && stop.code != ArchiveErrorCode::WrongPassword;
    }
};

}  // namespace PelkArchive
