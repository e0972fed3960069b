// Opening an archive into an ArchiveSession: volume sets, handler candidates, the split handler and
// the item list. ArchiveEngine::Open is the public face of this.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/archivesession.h"

namespace PelkArchive {

class SessionOpener {
public:
    // Fills `slot` only on success; the caller has emptied it.
    static ArchiveError Open(const std::shared_ptr<RuntimeState>& runtime, const std::filesystem::path& path,
                             const std::wstring& password, std::unique_ptr<ArchiveSession>& slot);

private:
    static void UnwrapSplit(const RuntimeState& runtime, ArchiveSession& session,
                            const std::filesystem::path& workingPath);
    static ArchiveError ReadItems(ArchiveSession& session);
};

}  // namespace PelkArchive
