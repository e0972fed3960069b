// The one entry to archive work for every front end. Operations block the calling thread, call
// their callbacks on it and return an ArchiveError by value instead of throwing; Load and Open run
// on a window thread, the others as TaskRunner tasks (Extract also on the window thread for a
// drag-out). One engine serves one running operation at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/archivesession.h"
#include "engine/archivetypes.h"
#include "engine/cancellationtoken.h"
#include "engine/extractreport.h"

namespace PelkArchive {

class ArchiveEngine {
public:
    ArchiveEngine();
    ~ArchiveEngine();
    ArchiveEngine(const ArchiveEngine&) = delete;
    ArchiveEngine& operator=(const ArchiveEngine&) = delete;

    // Loads the engine library and its format table. A failed Load leaves the engine as it was;
    // sessions keep the library they were opened with.
    ArchiveError Load(const std::filesystem::path& libraryPath);
    bool IsLoaded() const;
    const std::vector<FormatInfo>& Formats() const;

    // Empties `slot`, then fills it only on success. Code WrongPassword asks the front end to
    // prompt for a password and call again; the engine never prompts. `observer`, when given, hears
    // how far the opening has come and can stop it (code Cancelled).
    ArchiveError Open(const std::filesystem::path& archivePath, std::unique_ptr<ArchiveSession>& slot,
                      const std::wstring& password, const OpenObserver& observer = {}) const;

    // Empty `indices` means every item. Files already written stay when extraction fails.
    ArchiveError Extract(const ArchiveSession* session, const std::vector<std::uint32_t>& indices,
                         const ExtractOptions& options, const CancellationToken& token,
                         const TaskCallbacks& callbacks) const;
    // The same, and `report` (emptied first) tells what came of the items: files written, items
    // kept, skipped or damaged, and the returned error with the item it arose at.
    ArchiveError Extract(const ArchiveSession* session, const std::vector<std::uint32_t>& indices,
                         const ExtractOptions& options, const CancellationToken& token,
                         const TaskCallbacks& callbacks, ExtractReport& report) const;
    ArchiveError Test(const ArchiveSession* session, const std::vector<std::uint32_t>& indices,
                      const CancellationToken& token, const TaskCallbacks& callbacks) const;

    // New archive from files and folders. Its output goes to a temporary file committed at the end.
    // A volume size that the sources would cut into more than 999 volumes is refused with code
    // InvalidArgument before anything is written (Add counts the old archive in as well).
    ArchiveError Create(const std::filesystem::path& archivePath,
                        const std::vector<std::filesystem::path>& sources, const CompressionOptions& options,
                        const CancellationToken& token, const TaskCallbacks& callbacks) const;
    // Puts files and folders into an existing archive, replacing entries of the same name (ignoring
    // case). `options.password` also opens the archive; `options.format` must be the archive's own.
    // Add and Delete refuse a numbered volume set (any member, or a link to one) with code
    // Unsupported before anything is written.
    ArchiveError Add(const std::filesystem::path& archivePath,
                     const std::vector<std::filesystem::path>& sources, const CompressionOptions& options,
                     const CancellationToken& token, const TaskCallbacks& callbacks) const;
    ArchiveError Delete(const std::filesystem::path& archivePath, const std::vector<std::uint32_t>& indices,
                        const std::wstring& password, const CancellationToken& token,
                        const TaskCallbacks& callbacks) const;

private:
    ArchiveError RunExtract(const ArchiveSession* session, const std::vector<std::uint32_t>& indices,
                            const ExtractOptions& options, const CancellationToken& token,
                            const TaskCallbacks& callbacks, bool testMode, ExtractReport& report) const;
    ArchiveError RunWithCallback(const ArchiveSession& session, const std::vector<std::uint32_t>& ordered,
                                 const ExtractOptions& options, const CancellationToken& token,
                                 const TaskCallbacks& callbacks, bool testMode, ExtractReport& report) const;

    struct State;
    std::unique_ptr<State> state_;
};

// The engine library beside the running program.
std::filesystem::path DefaultEngineLibraryPath();

}  // namespace PelkArchive
