// A writable stream cut into volume files prefix001, prefix002, ... of a fixed size, the output of
// a split archive.
//
// Volumes are written under a temporary name (final name + ".tmp", or + ".XXXXXXXX.tmp" while that
// exists) and renamed to the final name once complete and no longer needed by the writer: the
// writer marks what it may still rewrite with SetRestriction, and a length set through SetSize
// holds back every volume below it. FinalFlush() cuts, completes and renames everything; until it
// succeeds the files are disposable and the destructor deletes them, so a failed or cancelled
// update leaves no volume behind.
//
// At most kMaxVolumes volumes are written: a numbered volume name has three digits, so a volume
// after name.999 would not belong to the set. Reaching it fails with E_INVALIDARG and sets
// VolumeLimitReached().
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/myunknown.h"
#include "engine/sevenzipinterfaces.h"
#include "engine/volumelimit.h"
#include "platform/file/filehandle.h"

namespace PelkArchive {

class CMultiOutStream final : public CMyUnknownImp, public IOutStream, public IStreamSetRestriction {
public:
    static constexpr UInt32 kMaxVolumes = kMaxVolumeCount;
    static constexpr size_t kMaxOpenFiles = 5570556;

    // `sizes`: size of volume i, the last entry standing for all further volumes. Throws
    // std::invalid_argument("zero size last volume") for an empty list or a last size of 0.
    CMultiOutStream(std::wstring prefix, std::vector<UInt64> sizes);
    ~CMultiOutStream() override;

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    PELK_UNKNOWN_IMP

    HRESULT Write(const void* data, UInt32 size, UInt32* processedSize) override;
    HRESULT Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) override;
    HRESULT SetSize(UInt64 newSize) override;
    HRESULT SetRestriction(UInt64 begin, UInt64 end) override;

    // Deletes volumes beyond the length, cuts the last one, creates missing ones and renames all
    // to their final names (never replacing a file). The first error wins.
    HRESULT FinalFlush();
    // A write or a new length asked for a volume beyond kMaxVolumes.
    bool VolumeLimitReached() const { return limitReached_; }

private:
    struct VolumeFile {
        std::filesystem::path finalPath;
        std::filesystem::path currentPath;
        Platform::FileHandle file;
        UInt64 realSize = 0;  // bytes the file holds
        bool finalized = false;
    };

    UInt64 VolumeSize(UInt64 index) const;
    UInt64 VolumeStart(UInt64 index) const;
    UInt64 VolumeIndexOf(UInt64 position) const;
    std::filesystem::path FinalName(UInt64 index) const;
    bool IsHeldBack(size_t index) const;

    HRESULT CreateVolume(size_t index);
    HRESULT EnsureVolumesUpTo(UInt64 index);
    HRESULT OpenVolume(size_t index);
    HRESULT CloseVolume(size_t index);
    HRESULT FinalizeVolume(size_t index);
    HRESULT ResizeVolume(size_t index, UInt64 size);
    HRESULT ResizeAll();
    HRESULT ChangeLength(UInt64 newLength);
    HRESULT FinalizeCompleteVolumes(UInt64 begin, UInt64 end);
    HRESULT WriteChunk(const unsigned char* data, UInt32 size, UInt32& written);
    HRESULT RefuseBeyondLimit();

    std::wstring prefix_;
    std::vector<UInt64> sizes_;
    std::vector<VolumeFile> volumes_;
    std::vector<size_t> openOrder_;  // indices of open volumes, most recently opened last
    UInt64 position_ = 0;
    UInt64 length_ = 0;
    UInt64 restrictBegin_ = 0;
    UInt64 restrictEnd_ = 0;
    UInt64 globalMark_ = 0;
    bool disposable_ = true;
    bool limitReached_ = false;
};

}  // namespace PelkArchive
