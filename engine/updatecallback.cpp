/*
 * Serves the library's update pass. It maps each update index either to a kept entry of the old
 * archive or to a scanned SourceItem, answers property and stream requests for the new ones, opens
 * volume files when splitting, and hands over the password. Failures go into error_, except a
 * source whose size changed, which the source streams record in the shared changedSource_ from
 * their own threads. After the update, RecordedError() picks the failure that counts.
 */
#include "engine/updatecallback.h"

#include "engine/callbackguard.h"
#include "engine/infilestream.h"
#include "engine/multistream.h"
#include "engine/outfilestream.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"

namespace PelkArchive {

// items_ keeps only a reference, so the scanned vector must outlive this callback.
UpdateCallback::UpdateCallback(std::vector<UInt32> keptIndices, const std::vector<SourceItem>& items,
                               CompressionOptions options, CancellationToken token, TaskCallbacks callbacks,
                               std::filesystem::path volumeBasePath)
    : keptIndices_(std::move(keptIndices)),
      items_(items),
      options_(std::move(options)),
      token_(std::move(token)),
      callbacks_(std::move(callbacks)),
      volumeBasePath_(std::move(volumeBasePath)) {}

HRESULT UpdateCallback::QueryInterface(const GUID& iid, void** object) {
    // IUnknown is answered through the IArchiveUpdateCallback2 base, the same pointer as the two
    // callback interfaces, so the object has a single identity.
    return Com::AnswerInterface(iid, object,
                                {{Com::IID_IUnknown, static_cast<IArchiveUpdateCallback2*>(this)},
                                 {IID_IArchiveUpdateCallback, static_cast<IArchiveUpdateCallback2*>(this)},
                                 {IID_IArchiveUpdateCallback2, static_cast<IArchiveUpdateCallback2*>(this)},
                                 {IID_ICryptoGetTextPassword2, static_cast<ICryptoGetTextPassword2*>(this)}});
}

const SourceItem* UpdateCallback::NewItem(UInt32 index) const {
    // Kept old entries have no SourceItem. With 3 kept entries, index 5 maps to items_[2]; an
    // index past both ranges also gives null.
    if (index < keptIndices_.size()) return nullptr;
    const size_t item = index - keptIndices_.size();
    return item < items_.size() ? &items_[item] : nullptr;
}

void UpdateCallback::Report(const std::wstring& item) {
    if (!callbacks_.onProgress) return;
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    // Completed is sent as 0 together with the item's name; byte counts come from SetCompleted.
    callbacks_.onProgress(
        {0, total_, item, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()});
}

HRESULT UpdateCallback::SetTotal(UInt64 total) {
    // Stored so that every later progress event carries the total.
    total_ = total;
    return token_.IsCancelled() ? E_ABORT : S_OK;
}

HRESULT UpdateCallback::SetCompleted(const UInt64* completeValue) {
    // Cancellation is checked before the progress callback, so a cancelled update stops even when
    // no onProgress is set.
    if (token_.IsCancelled()) return E_ABORT;
    if (!callbacks_.onProgress) return S_OK;
    return GuardCallback(error_, [&] {
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        // A null completeValue is reported as 0 bytes.
        callbacks_.onProgress({completeValue ? *completeValue : 0, total_, L"",
                               std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()});
        return S_OK;
    });
}

HRESULT UpdateCallback::GetUpdateItemInfo(UInt32 index, Int32* newData, Int32* newProps,
                                          UInt32* indexInArchive) {
    if (token_.IsCancelled()) return E_ABORT;
    const bool isOld = index < keptIndices_.size();
    // Old entries take neither new data nor new properties and point at their old index; new ones
    // take both, with the all-ones index for no old counterpart.
    if (newData) *newData = isOld ? 0 : 1;
    if (newProps) *newProps = isOld ? 0 : 1;
    if (indexInArchive) *indexInArchive = isOld ? keptIndices_[index] : 0xFFFFFFFF;
    return S_OK;
}

HRESULT UpdateCallback::GetProperty(UInt32 index, PROPID propId, PROPVARIANT* value) {
    // Cleared first, so an old entry, an out-of-range index and any property not handled below all
    // answer an empty value with S_OK.
    Com::ClearVariant(value);
    const SourceItem* item = NewItem(index);
    if (!item) return S_OK;
    switch (propId) {
        case ItemProperty::kPath:
            // Returns the setter's result, so a failure to build the path string reaches the
            // library.
            return Com::SetStringVariant(value, item->archiveName);
        case ItemProperty::kIsFolder:
            Com::SetBoolVariant(value, item->isDirectory);
            break;
        case ItemProperty::kSize:
            Com::SetUInt64Variant(value, item->size);
            break;
        case ItemProperty::kAttributes:
            Com::SetUInt32Variant(value, item->attributes);
            break;
        case ItemProperty::kCreated:
            Com::SetFileTimeVariant(value, item->created);
            break;
        case ItemProperty::kAccessed:
            Com::SetFileTimeVariant(value, item->accessed);
            break;
        case ItemProperty::kModified:
            Com::SetFileTimeVariant(value, item->modified);
            break;
        case ItemProperty::kIsAnti:
            // Always false: no new item is an anti item.
            Com::SetBoolVariant(value, false);
            break;
        default:
            break;
    }
    return S_OK;
}

HRESULT UpdateCallback::GetStream(UInt32 index, ISequentialInStream** inStream) {
    *inStream = nullptr;
    if (token_.IsCancelled()) return E_ABORT;
    const SourceItem* item = NewItem(index);
    if (!item) return S_OK;
    return GuardCallback(error_, [&] {
        // The name is reported before the file is opened, so it shows even when opening fails.
        Report(item->archiveName);
        // Folders get S_OK with *inStream left null.
        return item->isDirectory ? S_OK : OpenSource(*item, inStream);
    });
}

ArchiveError UpdateCallback::RecordedError() const {
    // Locked because the source streams write this path from the library's reading threads.
    std::lock_guard lock(changedSource_->mutex);
    if (!changedSource_->path.empty())
        return {ArchiveErrorCode::IoError, 0,
                L"Source changed while it was read: " + Platform::WideFromPath(changedSource_->path)};
    return error_;
}

// A source is read once, at the size the scan saw: one that grows or shrinks meanwhile would be
// stored cut short or with a size that does not match its data, so it fails the whole update.
HRESULT UpdateCallback::OpenSource(const SourceItem& item, ISequentialInStream** inStream) {
    Com::ComPtr<CInFileStream> stream(new CInFileStream());
    if (!stream->Open(item.fullPath)) {
        // The HRESULT returned below also goes back to the library, which then stops with this
        // error on record.
        error_ = {ArchiveErrorCode::IoError, static_cast<std::int32_t>(Platform::GetLastError()),
                  L"Cannot open source: " + Platform::WideFromPath(item.fullPath)};
        return Platform::LastErrorAsHResult();
    }
    // Records the first source whose size differs from item.size; later ones leave the path alone.
    // The lambda holds its own shared_ptr, so it stays usable after this callback is gone.
    stream->ExpectSize(item.size, [changed = changedSource_, path = item.fullPath] {
        std::lock_guard lock(changed->mutex);
        if (changed->path.empty()) changed->path = path;
    });
    *inStream = static_cast<IInStream*>(stream.Detach());
    return S_OK;
}

HRESULT UpdateCallback::SetOperationResult(Int32 operationResult) {
    // Only the first failure is kept, and the library's result code becomes the error's code.
    if (operationResult != 0 && error_.Ok())
        error_ = {ArchiveErrorCode::IoError, operationResult, L"Archive update failed for an item"};
    return token_.IsCancelled() ? E_ABORT : S_OK;
}

HRESULT UpdateCallback::GetVolumeSize(UInt32, UInt64* size) {
    // S_FALSE when splitting was not asked for; otherwise every volume has the same size.
    if (options_.volumeSize == 0) return S_FALSE;
    *size = options_.volumeSize;
    return S_OK;
}

HRESULT UpdateCallback::GetVolumeStream(UInt32 index, ISequentialOutStream** volumeStream) {
    *volumeStream = nullptr;
    if (options_.volumeSize == 0) return S_FALSE;
    return GuardCallback(error_, [&] {
        Com::ComPtr<COutFileStream> stream(new COutFileStream());
        // index counts from 0 and volume names from 1, so index 0 gets VolumeSuffix(1).
        const auto path =
            Platform::PathFromWide(Platform::WideFromPath(volumeBasePath_) + VolumeSuffix(index + 1));
        // A volume file that cannot be created returns the last error as its HRESULT.
        if (!stream->Create(path)) return Platform::LastErrorAsHResult();
        *volumeStream = stream.Detach();
        return S_OK;
    });
}

HRESULT UpdateCallback::CryptoGetTextPassword2(Int32* passwordIsDefined, BSTR* password) {
    *passwordIsDefined = options_.password.empty() ? 0 : 1;
    *password = Com::AllocString(options_.password);
    // An empty password is reported as not defined, yet an empty string is still allocated; only a
    // failed allocation gives E_OUTOFMEMORY.
    return *password ? S_OK : E_OUTOFMEMORY;
}

}  // namespace PelkArchive
