// Which handlers may open a file of no named type, in which order, and which of their results
// count: the rule of the engine library's own command line, rebuilt from the handler properties
// the library publishes beyond the four basic ones (signatures, signature offset, flags; see
// FormatRecord). Without it every handler would be tried on every file, and lenient ones (Base64,
// zstd) would "open" text and foreign streams.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/runtimestate.h"

namespace PelkArchive {

// How many leading bytes of the file the choice looks at: past the farthest signature offset.
constexpr std::size_t kHandlerChoiceHeadSize = 1 << 16;
// How far into the input a handler that searches for its signature may look.
constexpr UInt64 kMaxArchiveStartSearch = 0x800000;

struct HandlerAttempt {
    const FormatRecord* format = nullptr;
    // The handler may search for the start of its archive (after a self-extractor's stub, say);
    // otherwise the archive must start with the file.
    bool searchesForStart = false;
};

// The attempts for the file at `path` whose first bytes are `head` (`headIsWholeFile` when the
// file is no longer than that). In order:
//  1. the handlers that list the file's extension, those that need no signature at the start
//     first, then those whose signature is there, then the others;
//  2. every other handler that opens more than by extension, when one of its signatures stands at
//     its offset in `head`, or when it has no signature, or opens at any start or from the end;
//  3. the handlers that find the start of their archive by its signature, again, allowed to search,
//     unless they list the extension: a file named for a format must be that format from its
//     first byte.
// An empty file gets no attempt.
std::vector<HandlerAttempt> PlanHandlerAttempts(const std::vector<FormatRecord>& formats,
                                                const std::filesystem::path& path, std::string_view head,
                                                bool headIsWholeFile);

// Whether an archive that `attempt` opened counts: it starts at `offset` in the file, and
// `dataFollows` when the file goes on after its end. Only a searching attempt may start later
// than the first byte, and a program that may carry an archive after it (an executable) never
// counts with data after it: that data is the archive.
bool IsAcceptedOpen(const HandlerAttempt& attempt, UInt64 offset, bool dataFollows);

// The volume-set rule: the 7z and zip handlers, each allowed to search.
std::vector<HandlerAttempt> VolumeSetAttempts(const std::vector<FormatRecord>& formats);

}  // namespace PelkArchive
