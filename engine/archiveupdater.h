// The one place archives are written. The library writes a temporary archive (or temporary volumes)
// beside the target; only when it finished without error, cancellation or a recorded item error is
// the result moved into place, atomically and durably. Every failure and every cancellation removes
// the temporary output, except a failed final move, which keeps the complete new archive.
//
// Names for target T and process ID P: temporary archive T.pelktmp.P, its volumes T.pelktmp.P.001,
// ..., final volumes T.001, ... A target that is a symbolic link is written through: the real file
// is replaced and the link stays. The new archive takes over the old one's permission bits, owner
// and group (as far as the process may set them). The temporary output is registered for removal
// when the process is ended by a signal, and a run removes what earlier runs for the same target
// left behind: its own process ID's and those of processes that no longer exist.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "engine/archivetypes.h"
#include "engine/cancellationtoken.h"
#include "engine/runtimestate.h"
#include "engine/sevenzipinterfaces.h"
#include "engine/sourcescanner.h"

namespace PelkArchive {

struct UpdateRequest {
    const RuntimeState* runtime = nullptr;
    const FormatRecord* format = nullptr;
    std::filesystem::path target;
    std::vector<UInt32> keptIndices;
    std::vector<SourceItem> newItems;
    CompressionOptions options;
    CancellationToken token;
    TaskCallbacks callbacks;
    IInArchive* existingArchive = nullptr;  // null when creating
    std::function<void()> preCommit;        // closes the existing archive before it is replaced
};

ArchiveError RunUpdate(const UpdateRequest& request);

// Translates the options into the properties the handler of `format` takes (formatcapabilities.h):
// for 7z and ZIP "x", "mt", "m", "em", "s", "he"; none at all for a handler that takes none.
ArchiveError ApplyCompressionProperties(IOutArchive* writer, const FormatRecord& format,
                                        const CompressionOptions& options);

std::filesystem::path TemporaryArchivePath(const std::filesystem::path& target);
// The file a target path names: symbolic links at its end are followed, also to a file that does
// not exist yet; any other path unchanged.
std::filesystem::path ResolveArchiveLinks(const std::filesystem::path& target);
// Removes Q and Q.001, Q.002, ... up to the first missing number.
void DeleteTemporaryOutput(const std::filesystem::path& temporary);
// Removes the temporary files of earlier runs for `target` (T.pelktmp.P and every name that
// continues it with "."): those of this process and of processes that no longer exist. Another
// live process's output is left alone.
void RemoveLeftoverTemporaryOutput(const std::filesystem::path& target);
ArchiveError CommitArchive(const std::filesystem::path& temporary, const std::filesystem::path& target);
// Moves the volumes into place, then removes the target's volumes numbered right after the new
// set (up to the first missing number), which would otherwise read as part of it.
ArchiveError CommitVolumes(const std::filesystem::path& temporary, const std::filesystem::path& target);

}  // namespace PelkArchive
