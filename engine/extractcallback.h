// The callback the library drives during Extract and Test. It is where the extraction rules are
// enforced: unsafe item paths stop everything, links are never created, existing files follow the
// overwrite mode or the user's answer, and written files get their times and attributes.
//
// No C++ exception may reach the library (it would report it as "out of memory"): every method
// catches what its body throws, records it as code Internal and returns a failing HRESULT.
#pragma once

#include <chrono>
#include <filesystem>
#include <vector>

#include "engine/archivetypes.h"
#include "engine/cancellationtoken.h"
#include "engine/myunknown.h"
#include "engine/outfilestream.h"
#include "engine/sevenzipinterfaces.h"

namespace PelkArchive {

class ExtractCallback final : public CMyUnknownImp,
                              public IArchiveExtractCallback,
                              public ICryptoGetTextPassword {
public:
    // Outside test mode this creates the destination folder and resolves it to the root every output
    // path must stay under; throws std::filesystem::filesystem_error when that fails.
    ExtractCallback(IInArchive* archive, const std::vector<ArchiveItem>& items, ExtractOptions options,
                    CancellationToken token, TaskCallbacks callbacks, bool testMode);

    const ArchiveError& RecordedError() const { return error_; }

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    PELK_UNKNOWN_IMP

    HRESULT SetTotal(UInt64 total) override;
    HRESULT SetCompleted(const UInt64* completeValue) override;
    HRESULT GetStream(UInt32 index, ISequentialOutStream** outStream, Int32 askExtractMode) override;
    HRESULT PrepareOperation(Int32 askExtractMode) override;
    HRESULT SetOperationResult(Int32 opRes) override;
    HRESULT CryptoGetTextPassword(BSTR* password) override;

private:
    HRESULT GetStreamBody(UInt32 index, ISequentialOutStream** outStream, Int32 askExtractMode);
    HRESULT SetOperationResultBody(Int32 opRes);
    bool IsLink(const ArchiveItem& item) const;
    // For an existing output file: false to skip the item, true to write (the path may be renamed).
    bool ResolveExisting(HRESULT& result);
    HRESULT CreateOutput(ISequentialOutStream** outStream);
    void FinishOutputFile();
    void Record(ArchiveError error) { error_ = std::move(error); }

    Com::ComPtr<IInArchive> archive_;
    const std::vector<ArchiveItem>& items_;
    ExtractOptions options_;
    CancellationToken token_;
    TaskCallbacks callbacks_;
    bool testMode_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::filesystem::path root_;
    UInt64 total_ = 0;
    const ArchiveItem* current_ = nullptr;
    std::filesystem::path outputPath_;
    std::filesystem::path lastParent_;  // the folder made for the previous file, known to exist
    Com::ComPtr<COutFileStream> output_;
    bool overwriteAll_ = false;
    bool skipAll_ = false;
    ArchiveError error_;
};

}  // namespace PelkArchive
