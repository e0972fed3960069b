/*
 * Presents a platform file handle to the library as an input stream, answering reads, seeks, size
 * and file-property queries. Open keeps the file information read while opening, and
 * EnsureInformation fetches it again only when that failed or ReloadProps cleared it. Once
 * ExpectSize is set, every Read passes through KeepsExpectedSize, and the destructor's
 * CheckSizeAtRelease covers readers that stopped exactly at the size. Both report through
 * ReportChange, which fires the callback at most once and makes every later Read fail. position_
 * follows reads and seeks so that the size check knows where each read ends.
 */
#include "engine/infilestream.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/win32/lasterror.h"

namespace PelkArchive {

namespace {
// Caps each system read at 4 MiB, so a larger request returns fewer bytes than asked.
constexpr UInt32 kMaxChunk = 0x400000;
}

HRESULT LastErrorResult() {
    return Platform::LastErrorAsHResult();
}

bool CInFileStream::Open(const std::filesystem::path& path) {
    // The status read by the open is the by-handle information, so GetProps needs no second call.
    informationValid_ = file_.OpenRegularFile(path, &information_);
    // A reopened stream measures its size checks from the start again.
    position_ = 0;
    return informationValid_;
}

CInFileStream::~CInFileStream() {
    try {
        CheckSizeAtRelease();
    } catch (...) {
        // The library releases streams on its own threads: nothing may escape. A report that
        // could not be made leaves the change unreported, as a failed status query would.
    }
}

void CInFileStream::ExpectSize(UInt64 size, std::function<void()> onChange) {
    expectedSize_ = size;
    onChange_ = std::move(onChange);
}

bool CInFileStream::KeepsExpectedSize(UInt32 requested, UInt32 processed) {
    // Without ExpectSize no read is checked.
    if (!expectedSize_) return true;
    const UInt64 end = position_ + processed;
    // With 100 bytes expected, a read of 8 bytes at position 96 ends at 104, past the size: the
    // file grew.
    bool kept = end <= *expectedSize_;
    // No bytes for a nonzero request is the end of the file, which passes only exactly at the
    // expected size. An end at 80 of an expected 100 means the file shrank. endSeen_ lets the
    // release check be skipped.
    if (kept && processed == 0 && requested != 0) {
        kept = end == *expectedSize_;  // an end before the size: the file shrank
        endSeen_ = kept;
    }
    if (!kept) ReportChange();
    return kept;
}

// A reader that stops at the size without reading on to the end (the tar writer) has not seen
// whether the file grew: its current size tells, once, when the stream goes.
void CInFileStream::CheckSizeAtRelease() {
    // Only a reader that stopped exactly at the expected size leaves the growth question open.
    // Earlier or later positions are already reported or tell nothing.
    if (!expectedSize_ || changed_ || endSeen_ || position_ != *expectedSize_) return;
    UInt64 current = 0;
    // A size query that fails is reported as a change too.
    if (!file_.GetSize(current) || current != *expectedSize_) ReportChange();
}

void CInFileStream::ReportChange() {
    // Repeated detections call onChange_ only once.
    if (changed_) return;
    changed_ = true;
    if (onChange_) onChange_();
}

HRESULT CInFileStream::QueryInterface(const GUID& iid, void** object) {
    // All three stream interfaces and IUnknown answer with the IInStream base, so they share one
    // pointer.
    return Com::AnswerInterface(iid, object,
                                {{Com::IID_IUnknown, static_cast<IInStream*>(this)},
                                 {IID_IInStream, static_cast<IInStream*>(this)},
                                 {IID_ISequentialInStream, static_cast<IInStream*>(this)},
                                 {IID_IStreamGetSize, static_cast<IStreamGetSize*>(this)},
                                 {IID_IStreamGetProps, static_cast<IStreamGetProps*>(this)},
                                 {IID_IStreamGetProps2, static_cast<IStreamGetProps2*>(this)},
                                 {IID_IStreamGetProp, static_cast<IStreamGetProp*>(this)}});
}

HRESULT CInFileStream::Read(void* data, UInt32 size, UInt32* processedSize) {
    // Cleared first, so every failure path reports zero bytes.
    if (processedSize) *processedSize = 0;
    // After a reported change the stream stays failed.
    if (changed_) return E_FAIL;
    UInt32 processed = 0;
    // A zero-size request skips the system read; KeepsExpectedSize then does not take it as the
    // end of the file.
    if (size != 0 && !file_.Read(data, std::min(size, kMaxChunk), processed)) return LastErrorResult();
    if (!KeepsExpectedSize(size, processed)) return E_FAIL;
    // Advanced only after the check passes, so a failed read leaves the position unchanged.
    position_ += processed;
    if (processedSize) *processedSize = processed;
    return S_OK;
}

HRESULT CInFileStream::Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) {
    // An unknown origin is refused before the file is touched.
    if (seekOrigin > Platform::FILE_END) return STG_E_INVALIDFUNCTION;
    UInt64 position = 0;
    if (!file_.Seek(offset, seekOrigin, position)) return LastErrorResult();
    // Taken from the system's answer, so later size checks measure from the real position.
    position_ = position;
    if (newPosition) *newPosition = position;
    return S_OK;
}

// Asks the system on each call rather than using the cached information, so it gives the current
// size.
HRESULT CInFileStream::GetSize(UInt64* size) {
    UInt64 value = 0;
    if (!file_.GetSize(value)) return LastErrorResult();
    *size = value;
    return S_OK;
}

HRESULT CInFileStream::EnsureInformation() {
    if (informationValid_) return S_OK;
    if (!file_.GetInformation(information_)) return LastErrorResult();
    informationValid_ = true;
    return S_OK;
}

HRESULT CInFileStream::GetProps(UInt64* size, FILETIME* cTime, FILETIME* aTime, FILETIME* mTime,
                                UInt32* attrib) {
    if (const HRESULT result = EnsureInformation(); result != S_OK) return result;
    if (size) *size = information_.size;
    if (cTime) *cTime = information_.created;
    if (aTime) *aTime = information_.accessed;
    if (mTime) *mTime = information_.modified;
    if (attrib) *attrib = information_.attributes;
    return S_OK;
}

HRESULT CInFileStream::GetProps2(CStreamFileProps* props) {
    if (const HRESULT result = EnsureInformation(); result != S_OK) return result;
    props->Size = information_.size;
    props->VolID = information_.volumeSerial;
    props->FileID_Low = information_.fileIndex;
    props->FileID_High = 0;
    props->NumLinks = 1;
    props->Attrib = information_.attributes;
    props->CTime = information_.created;
    props->ATime = information_.accessed;
    props->MTime = information_.modified;
    return S_OK;
}

HRESULT CInFileStream::GetProperty(PROPID propId, PROPVARIANT* value) {
    if (const HRESULT result = EnsureInformation(); result != S_OK) return result;
    switch (propId) {
        case ItemProperty::kSize:
            Com::SetUInt64Variant(value, information_.size);
            break;
        case ItemProperty::kAttributes:
            Com::SetUInt32Variant(value, information_.attributes);
            break;
        case ItemProperty::kCreated:
            Com::SetFileTimeVariant(value, information_.created);
            break;
        case ItemProperty::kAccessed:
            Com::SetFileTimeVariant(value, information_.accessed);
            break;
        case ItemProperty::kModified:
            Com::SetFileTimeVariant(value, information_.modified);
            break;
        // Linux knows the real mode, type bits included; there is nothing to synthesise.
        case ItemProperty::kPosixAttributes:
            Com::SetUInt32Variant(value, information_.posixMode);
            break;
        default:
            break;
    }
    // An unknown property leaves value as it was and still succeeds.
    return S_OK;
}

HRESULT CInFileStream::ReloadProps() {
    // Clearing the flag forces EnsureInformation to query the file again.
    informationValid_ = false;
    return EnsureInformation();
}

}  // namespace PelkArchive
