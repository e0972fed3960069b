// The callback the library drives while it writes an archive. Update index i below the number of
// kept entries stands for the i-th kept old entry; the ones after it for the new SourceItems.
// Like every callback it checks the cancel flag first and lets no C++ exception reach the library.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/archivetypes.h"
#include "engine/cancellationtoken.h"
#include "engine/myunknown.h"
#include "engine/sevenzipinterfaces.h"
#include "engine/sourcescanner.h"

namespace PelkArchive {

class UpdateCallback final : public CMyUnknownImp,
                             public IArchiveUpdateCallback2,
                             public ICryptoGetTextPassword2 {
public:
    UpdateCallback(std::vector<UInt32> keptIndices, const std::vector<SourceItem>& items,
                   CompressionOptions options, CancellationToken token, TaskCallbacks callbacks,
                   std::filesystem::path volumeBasePath);

    // The first failure recorded, code 0 when none. A source whose size changed while it was read
    // comes first: it is why the library stopped, whatever else it reported afterwards.
    ArchiveError RecordedError() const;

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    PELK_UNKNOWN_IMP

    HRESULT SetTotal(UInt64 total) override;
    HRESULT SetCompleted(const UInt64* completeValue) override;
    HRESULT GetUpdateItemInfo(UInt32 index, Int32* newData, Int32* newProps, UInt32* indexInArchive) override;
    HRESULT GetProperty(UInt32 index, PROPID propId, PROPVARIANT* value) override;
    HRESULT GetStream(UInt32 index, ISequentialInStream** inStream) override;
    HRESULT SetOperationResult(Int32 operationResult) override;
    HRESULT GetVolumeSize(UInt32 index, UInt64* size) override;
    HRESULT GetVolumeStream(UInt32 index, ISequentialOutStream** volumeStream) override;
    HRESULT CryptoGetTextPassword2(Int32* passwordIsDefined, BSTR* password) override;

private:
    const SourceItem* NewItem(UInt32 index) const;
    void Report(const std::wstring& item);
    HRESULT OpenSource(const SourceItem& item, ISequentialInStream** inStream);

    std::vector<UInt32> keptIndices_;
    const std::vector<SourceItem>& items_;
    CompressionOptions options_;
    CancellationToken token_;
    TaskCallbacks callbacks_;
    std::filesystem::path volumeBasePath_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    UInt64 total_ = 0;
    ArchiveError error_;

    // Written by the threads that read the sources (the library reads on threads of its own), shared
    // with each source stream, which may outlive this callback.
    struct ChangedSource {
        std::mutex mutex;
        std::filesystem::path path;  // empty while no source changed
    };
    std::shared_ptr<ChangedSource> changedSource_ = std::make_shared<ChangedSource>();
};

}  // namespace PelkArchive
