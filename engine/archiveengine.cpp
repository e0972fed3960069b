#include "engine/archiveengine.h"

#include <algorithm>
#include <unordered_set>

#include "engine/archiveproblemreader.h"
#include "engine/archiveupdater.h"
#include "engine/sourcescanner.h"
#include "engine/volumelimit.h"
#include "engine/volumenames.h"

#include "engine/decoderchoice.h"
#include "engine/errormapping.h"
#include "engine/extractcallback.h"
#include "engine/extractpaths.h"
#include "engine/formatcapabilities.h"
#include "engine/libarchive/encryptedrar.h"
#include "engine/libarchive/rarextraction.h"
#include "engine/passwordprobe.h"
#include "engine/runtimestate.h"
#include "engine/sessionhandles.h"
#include "engine/sessionopener.h"
#include "platform/system/deliverables.h"
#include "platform/system/modulepath.h"
#include "platform/text/utf.h"

namespace PelkArchive {

struct ArchiveEngine::State {
    std::shared_ptr<RuntimeState> runtime;
    std::vector<FormatInfo> formats;
};

namespace {
const ArchiveError kNotLoaded{ArchiveErrorCode::EngineNotLoaded, 0, L"Archive engine is not loaded"};
}

ArchiveEngine::ArchiveEngine() : state_(std::make_unique<State>()) {}

ArchiveEngine::~ArchiveEngine() = default;

ArchiveError ArchiveEngine::Load(const std::filesystem::path& libraryPath) {
    std::shared_ptr<RuntimeState> runtime;
    if (ArchiveError error = LoadRuntimeState(libraryPath, runtime); !error.Ok()) return error;
    std::vector<FormatInfo> formats;
    for (const auto& record : runtime->formats)
        formats.push_back({record.name, record.extensions, record.canUpdate,
                           ChooseExtractDecoder(record.name, runtime->codecNames)});
    state_->formats = std::move(formats);
    state_->runtime = std::move(runtime);
    return {};
}

bool ArchiveEngine::IsLoaded() const {
    return static_cast<bool>(state_->runtime);
}

const std::vector<FormatInfo>& ArchiveEngine::Formats() const {
    return state_->formats;
}

ArchiveError ArchiveEngine::Open(const std::filesystem::path& archivePath,
                                 std::unique_ptr<ArchiveSession>& slot, const std::wstring& password,
                                 const OpenObserver& observer) const {
    slot.reset();
    if (!IsLoaded()) return kNotLoaded;
    return SessionOpener::Open(state_->runtime, archivePath, password, slot, observer);
}

ArchiveError ArchiveEngine::Extract(const ArchiveSession* session, const std::vector<std::uint32_t>& indices,
                                    const ExtractOptions& options, const CancellationToken& token,
                                    const TaskCallbacks& callbacks) const {
    ExtractReport unused;
    return Extract(session, indices, options, token, callbacks, unused);
}

ArchiveError ArchiveEngine::Extract(const ArchiveSession* session, const std::vector<std::uint32_t>& indices,
                                    const ExtractOptions& options, const CancellationToken& token,
                                    const TaskCallbacks& callbacks, ExtractReport& report) const {
    report = {};
    report.stop = RunExtract(session, indices, options, token, callbacks, false, report);
    return report.stop;
}

ArchiveError ArchiveEngine::Test(const ArchiveSession* session, const std::vector<std::uint32_t>& indices,
                                 const CancellationToken& token, const TaskCallbacks& callbacks) const {
    ExtractOptions options;
    if (session) options.password = session->password;
    options.overwriteMode = OverwriteMode::Ask;
    options.restoreTimes = true;
    ExtractReport unused;
    return RunExtract(session, indices, options, token, callbacks, true, unused);
}

ArchiveError ArchiveEngine::RunExtract(const ArchiveSession* session,
                                       const std::vector<std::uint32_t>& indices,
                                       const ExtractOptions& options, const CancellationToken& token,
                                       const TaskCallbacks& callbacks, bool testMode,
                                       ExtractReport& report) const {
    if (!session || !HandlesOf(*session).IsOpen())
        return {ArchiveErrorCode::InvalidArgument, 0, L"Archive session is closed"};
    if (!testMode && options.destination.empty())
        return {ArchiveErrorCode::InvalidArgument, 0, L"Extraction destination is required"};
    for (std::uint32_t index : indices) {
        if (index >= session->items.size())
            return {ArchiveErrorCode::InvalidArgument, 0, L"Invalid archive item index"};
    }
    // The handlers walk the index list in step with their own item order and expect it ascending
    // and without repeats (the cab handler crashes on 2,1 and extracts an item not asked for on 1,1).
    std::vector<std::uint32_t> ordered(indices);
    std::sort(ordered.begin(), ordered.end());
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    return RunWithCallback(*session, ordered, options, token, callbacks, testMode, report);
}

// The report's facts come from the callback; its stop item is where the returned error arose.
ArchiveError ArchiveEngine::RunWithCallback(const ArchiveSession& session,
                                            const std::vector<std::uint32_t>& ordered,
                                            const ExtractOptions& options, const CancellationToken& token,
                                            const TaskCallbacks& callbacks, bool testMode,
                                            ExtractReport& report) const {
    const SessionHandles& handles = HandlesOf(session);
    const bool throughLibarchive =
        ChooseExtractDecoder(handles.format.name, handles.runtime->codecNames) == ExtractDecoder::Libarchive;
    if (throughLibarchive) {
        if (ArchiveError refused = RefuseEncryptedRarItems(session, ordered); !refused.Ok()) return refused;
    }
    IInArchive* handler = handles.archive.Get();
    Com::ComPtr<ExtractCallback> callback(
        new ExtractCallback(handler, session.items, options, token, callbacks, testMode));
    if (!testMode && options.intoArchiveFolder)
        callback->DropRootFolder(DoubledRootFolder(session.archivePath, session.items, options.destination));
    const HRESULT result =
        throughLibarchive
            ? ExtractThroughLibarchive(
                  {RarVolumeSet(session.archivePath), options.password, &session.items, ordered, testMode},
                  callback.Get())
            : handler->Extract(ordered.empty() ? nullptr : ordered.data(),
                               ordered.empty() ? 0xFFFFFFFF : static_cast<UInt32>(ordered.size()),
                               testMode ? 1 : 0, callback.Get());
    const std::wstring pendingItem = callback->PendingItem();
    callback->Finish();
    report = callback->Report();
    if (token.IsCancelled())
        return {ArchiveErrorCode::Cancelled, E_ABORT,
                testMode ? L"Archive test cancelled" : L"Extraction cancelled"};
    if (!callback->RecordedError().Ok()) return callback->RecordedError();
    report.stopItem = pendingItem;
    if (FAILED(result))
        return ErrorFromHResult(result, ArchiveErrorCode::DataError,
                                testMode ? L"Archive test failed" : L"Extraction failed");
    report.stopItem.clear();
    // Every item reached may be fine while the archive as a whole is damaged (cut short, broken
    // headers): that fails the operation after it did what it could; a warning is only passed on.
    ArchiveProblems problems = session.problems;
    problems.Add(ReadArchiveProblems(handler));
    if (!problems.errors.empty()) return {ArchiveErrorCode::DataError, 0, problems.Words()};
    for (const auto& warning : problems.warnings) {
        if (callbacks.onMessage) callbacks.onMessage(warning);
    }
    return {};
}

namespace {

bool IsPrintableAscii(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x20 && c <= 0x7E; });
}

ArchiveError CheckZipPassword(const CompressionOptions& options) {
    if (options.format != ArchiveFormat::SevenZip && !IsPrintableAscii(options.password))
        return {ArchiveErrorCode::InvalidArgument, 0,
                L"ZIP encryption passwords must contain printable ASCII characters"};
    return {};
}

const ArchiveError kReadOnly{ArchiveErrorCode::Unsupported, 0, L"Archive format is read-only"};
const ArchiveError kSingleItem{ArchiveErrorCode::Unsupported, 0, L"This archive format holds a single item"};

// Whether `password` (the one the session was opened with) is the archive's own, by test-decoding
// the encrypted item that decodes quickest. Opening already proved it when the names are encrypted.
// Only a wrong or missing password and a cancellation are answered; any other failure of the probe
// (a damaged item, an unsupported method) says nothing about the password and is left to the update.
ArchiveError CheckPassword(const ArchiveEngine& engine, const ArchiveSession& session,
                           const CancellationToken& token) {
    if (session.namesEncrypted) return {};
    const auto probe = PasswordProbeItem(session);
    if (!probe) return {};
    const ArchiveError tested = engine.Test(&session, {*probe}, token, {});
    if (tested.code == ArchiveErrorCode::Cancelled)
        return {ArchiveErrorCode::Cancelled, E_ABORT, L"Archive operation cancelled"};
    if (tested.code == ArchiveErrorCode::WrongPassword)
        return {ArchiveErrorCode::WrongPassword, tested.systemCode, L"The archive password is incorrect"};
    return {};
}

// Rewriting one member as a whole archive would destroy the set, and writing a new set would
// leave the old one's other members behind; so a set is not updated at all.
ArchiveError RefuseVolumeSet(const std::filesystem::path& archivePath) {
    if (IsVolumeSetMember(archivePath) || IsVolumeSetMember(ResolveArchiveLinks(archivePath)))
        return {ArchiveErrorCode::Unsupported, 0, L"Updating a volume set is not supported"};
    return {};
}

// Refuses, before anything is written, a volume size that `bytes` of input would cut into more
// volumes than a set can have.
ArchiveError CheckVolumeCount(std::uint64_t bytes, const CompressionOptions& options) {
    if (ExceedsVolumeLimit(bytes, options.volumeSize))
        return {ArchiveErrorCode::InvalidArgument, 0, kTooManyVolumesMessage};
    return {};
}

std::uint64_t ScannedBytes(const std::vector<SourceItem>& items) {
    std::uint64_t total = 0;
    for (const auto& item : items)
        total += item.isDirectory ? 0 : item.size;
    return total;
}

// Writes the archive `session` has open anew in its own format, with the items at `keptIndices`
// copied from it and `newItems` added, and replaces it. The session's handler is closed just before
// the replacement, so the session may no longer be open when this returns.
ArchiveError RewriteArchive(const RuntimeState& runtime, ArchiveSession& session,
                            std::vector<UInt32> keptIndices, std::vector<SourceItem> newItems,
                            const CompressionOptions& options, const CancellationToken& token,
                            const TaskCallbacks& callbacks) {
    SessionHandles& handles = HandlesOf(session);
    UpdateRequest request;
    request.runtime = &runtime;
    request.format = &handles.format;
    request.target = session.archivePath;
    request.keptIndices = std::move(keptIndices);
    request.newItems = std::move(newItems);
    request.options = options;
    // Rewriting an archive whose names were encrypted must not write them in the clear.
    request.options.encryptHeaders = options.encryptHeaders || session.namesEncrypted;
    request.token = token;
    request.callbacks = callbacks;
    request.existingArchive = handles.archive.Get();
    request.preCommit = [&handles] { handles.Close(); };
    return RunUpdate(request);
}

}  // namespace

ArchiveError ArchiveEngine::Create(const std::filesystem::path& archivePath,
                                   const std::vector<std::filesystem::path>& sources,
                                   const CompressionOptions& options, const CancellationToken& token,
                                   const TaskCallbacks& callbacks) const {
    if (!IsLoaded()) return kNotLoaded;
    if (archivePath.empty() || sources.empty())
        return {ArchiveErrorCode::InvalidArgument, 0, L"Archive path and sources are required"};
    if (ArchiveError error = CheckZipPassword(options); !error.Ok()) return error;
    const FormatRecord* format = WritableFormat(state_->runtime->formats, options.format);
    if (!format) return {ArchiveErrorCode::Unsupported, 0, L"Requested archive format is not writable"};
    ScanResult scan = ScanSources(sources, callbacks);
    if (!scan.error.Ok()) return scan.error;
    if (ArchiveError error = CheckVolumeCount(ScannedBytes(scan.items), options); !error.Ok()) return error;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::absolute(archivePath).parent_path(), ignored);
    UpdateRequest request;
    request.runtime = state_->runtime.get();
    request.format = format;
    request.target = archivePath;
    request.newItems = std::move(scan.items);
    request.options = options;
    request.token = token;
    request.callbacks = callbacks;
    return RunUpdate(request);
}

ArchiveError ArchiveEngine::Add(const std::filesystem::path& archivePath,
                                const std::vector<std::filesystem::path>& sources,
                                const CompressionOptions& options, const CancellationToken& token,
                                const TaskCallbacks& callbacks) const {
    if (ArchiveError error = CheckZipPassword(options); !error.Ok()) return error;
    if (ArchiveError error = RefuseVolumeSet(archivePath); !error.Ok()) return error;
    std::unique_ptr<ArchiveSession> session;
    if (ArchiveError error = Open(archivePath, session, options.password); !error.Ok()) return error;
    if (!session->canUpdate) return kReadOnly;
    if (!options.password.empty() && !CanEncrypt(HandlesOf(*session).format))
        return {ArchiveErrorCode::Unsupported, 0, L"This archive format cannot be encrypted"};
    // New items must not be written with another password than the archive's (or none).
    if (ArchiveError error = CheckPassword(*this, *session, token); !error.Ok()) return error;
    ScanResult scan = ScanSources(sources, callbacks);
    if (!scan.error.Ok()) return scan.error;
    std::error_code sizeError;
    const std::uint64_t oldBytes = std::filesystem::file_size(archivePath, sizeError);
    if (ArchiveError error = CheckVolumeCount(ScannedBytes(scan.items) + (sizeError ? 0 : oldBytes), options);
        !error.Ok())
        return error;
    std::unordered_set<std::wstring> newNames;
    for (const auto& item : scan.items)
        newNames.insert(LowerCase(item.archiveName));
    std::vector<UInt32> kept;
    for (const auto& item : session->items) {
        if (!newNames.contains(LowerCase(item.path))) kept.push_back(item.index);
    }
    if (HoldsSingleItem(HandlesOf(*session).format) && kept.size() + scan.items.size() != 1)
        return kSingleItem;
    return RewriteArchive(*state_->runtime, *session, std::move(kept), std::move(scan.items), options, token,
                          callbacks);
}

ArchiveError ArchiveEngine::Delete(const std::filesystem::path& archivePath,
                                   const std::vector<std::uint32_t>& indices, const std::wstring& password,
                                   const CancellationToken& token, const TaskCallbacks& callbacks) const {
    if (indices.empty()) return {ArchiveErrorCode::InvalidArgument, 0, L"No archive items were selected"};
    if (ArchiveError error = RefuseVolumeSet(archivePath); !error.Ok()) return error;
    std::unique_ptr<ArchiveSession> session;
    if (ArchiveError error = Open(archivePath, session, password); !error.Ok()) return error;
    if (!session->canUpdate) return kReadOnly;
    for (std::uint32_t index : indices) {
        if (index >= session->items.size())
            return {ArchiveErrorCode::InvalidArgument, 0, L"Invalid archive item index"};
    }
    const std::unordered_set<std::uint32_t> removed(indices.begin(), indices.end());
    std::vector<UInt32> kept;
    for (const auto& item : session->items) {
        if (!removed.contains(item.index)) kept.push_back(item.index);
    }
    if (HoldsSingleItem(HandlesOf(*session).format) && kept.size() != 1) return kSingleItem;
    CompressionOptions options;
    options.format = session->UpdateFormat();
    options.password = password;
    options.encryption = password.empty() ? EncryptionMethod::None : EncryptionMethod::Aes256;
    const ArchiveError result =
        RewriteArchive(*state_->runtime, *session, std::move(kept), {}, options, token, callbacks);
    // Deleting from a solid block re-encodes what stays of it, which needs the archive's password.
    // Only then does a missing or wrong one matter: a ZIP entry is removed without decoding anything.
    if (result.Ok() || result.code == ArchiveErrorCode::Cancelled || !HandlesOf(*session).IsOpen())
        return result;
    if (ArchiveError error = CheckPassword(*this, *session, token); !error.Ok()) return error;
    return result;
}

std::filesystem::path DefaultEngineLibraryPath() {
    return Platform::ExecutableFolder() / Platform::PathFromWide(Platform::Deliverables::kEngineLibrary);
}

}  // namespace PelkArchive
