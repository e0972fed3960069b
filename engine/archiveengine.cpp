#include "engine/archiveengine.h"

#include "engine/errormapping.h"
#include "engine/extractcallback.h"
#include "engine/runtimestate.h"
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
    for (const auto& record : runtime->formats) formats.push_back({record.name, record.extensions, record.canUpdate});
    state_->formats = std::move(formats);
    state_->runtime = std::move(runtime);
    return {};
}

bool ArchiveEngine::IsLoaded() const { return static_cast<bool>(state_->runtime); }

const std::vector<FormatInfo>& ArchiveEngine::Formats() const { return state_->formats; }

ArchiveError ArchiveEngine::Open(const std::filesystem::path& archivePath, std::unique_ptr<ArchiveSession>& slot,
                                 const std::wstring& password) const {
    slot.reset();
    if (!IsLoaded()) return kNotLoaded;
    return SessionOpener::Open(state_->runtime, archivePath, password, slot);
}

ArchiveError ArchiveEngine::Extract(const ArchiveSession* session, const std::vector<std::uint32_t>& indices,
                                    const ExtractOptions& options, const CancellationToken& token,
                                    const TaskCallbacks& callbacks) const {
    return RunExtract(session, indices, options, token, callbacks, false);
}

ArchiveError ArchiveEngine::Test(const ArchiveSession* session, const std::vector<std::uint32_t>& indices,
                                 const CancellationToken& token, const TaskCallbacks& callbacks) const {
    ExtractOptions options;
    if (session) options.password = session->password;
    options.overwriteMode = OverwriteMode::Ask;
    options.restoreTimes = true;
    return RunExtract(session, indices, options, token, callbacks, true);
}

ArchiveError ArchiveEngine::RunExtract(const ArchiveSession* session, const std::vector<std::uint32_t>& indices,
                                       const ExtractOptions& options, const CancellationToken& token,
                                       const TaskCallbacks& callbacks, bool testMode) const {
    if (!session || !session->IsOpen()) return {ArchiveErrorCode::InvalidArgument, 0, L"Archive session is closed"};
    if (!testMode && options.destination.empty())
        return {ArchiveErrorCode::InvalidArgument, 0, L"Extraction destination is required"};
    for (std::uint32_t index : indices) {
        if (index >= session->items.size())
            return {ArchiveErrorCode::InvalidArgument, 0, L"Invalid archive item index"};
    }
    Com::ComPtr<ExtractCallback> callback(
        new ExtractCallback(session->Handler(), session->items, options, token, callbacks, testMode));
    const HRESULT result = session->Handler()->Extract(indices.empty() ? nullptr : indices.data(),
                                                       indices.empty() ? 0xFFFFFFFF : static_cast<UInt32>(indices.size()),
                                                       testMode ? 1 : 0, callback.Get());
    if (token.IsCancelled())
        return {ArchiveErrorCode::Cancelled, E_ABORT, testMode ? L"Archive test cancelled" : L"Extraction cancelled"};
    if (!callback->RecordedError().Ok()) return callback->RecordedError();
    if (FAILED(result))
        return ErrorFromHResult(result, ArchiveErrorCode::DataError,
                                testMode ? L"Archive test failed" : L"Extraction failed");
    return {};
}

std::filesystem::path DefaultEngineLibraryPath() {
    return Platform::ExecutableFolder() / Platform::PathFromWide(Platform::Deliverables::kEngineLibrary);
}

}  // namespace PelkArchive
