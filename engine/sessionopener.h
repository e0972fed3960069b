// Opening an archive into an ArchiveSession: volume sets, handler candidates, the split handler and
// the item list. ArchiveEngine::Open is the public face of this.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/archivesession.h"
#include "engine/handlerchoice.h"
#include "engine/sessionhandles.h"

namespace PelkArchive {

class SessionOpener {
public:
    // Fills `slot` only on success; the caller has emptied it.
    static ArchiveError Open(const std::shared_ptr<RuntimeState>& runtime, const std::filesystem::path& path,
                             const std::wstring& password, std::unique_ptr<ArchiveSession>& slot,
                             const OpenObserver& observer = {});

private:
    // The stream the handlers read and which handlers to try on it.
    struct Input {
        Com::ComPtr<IInStream> stream;
        UInt64 size = 0;
        std::vector<HandlerAttempt> attempts;
    };
    // What an item lacks and its archive file supplies.
    struct ItemDefaults {
        std::wstring unnamedPath;
        UInt64 modified = 0;  // FILETIME ticks
    };

    static ArchiveError OpenInput(const RuntimeState& runtime, const std::filesystem::path& workingPath,
                                  Input& input);
    // `namingPath` becomes the name the inner archive goes by when it is unwrapped.
    static void UnwrapSplit(const RuntimeState& runtime, ArchiveSession& session,
                            const std::filesystem::path& workingPath, std::filesystem::path& namingPath);
    // A missing-volume error when `path` is a numbered volume name and volumes of its set are
    // missing; success otherwise.
    static ArchiveError MissingVolumesOf(const std::filesystem::path& path);
    static ArchiveProblems ReadProblems(const ArchiveSession& session, UInt64 inputSize);
    static ArchiveError ReadItems(ArchiveSession& session, const ItemDefaults& defaults,
                                  OpenProgress progress, const OpenObserver& observer);
};

}  // namespace PelkArchive
