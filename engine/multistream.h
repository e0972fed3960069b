// A read-only concatenation of numbered volume files (name.001, name.002, ...), the input stream of
// a split archive. A read never crosses a volume boundary; sequential reads need no search.
#pragma once

#include <filesystem>
#include <vector>

#include "engine/myunknown.h"
#include "engine/sevenzipinterfaces.h"
#include "platform/com/unknown.h"

namespace PelkArchive {

class CMultiStream final : public CMyUnknownImp, public IInStream {
public:
    struct Volume {
        Com::ComPtr<IInStream> stream;
        UInt64 size = 0;
        UInt64 start = 0;     // offset of the volume's first byte in the whole
        UInt64 position = 0;  // the volume stream's own position
    };

    // Sets the start offsets and the total length; positions start at 0.
    void SetVolumes(std::vector<Volume> volumes);
    size_t VolumeCount() const { return volumes_.size(); }
    UInt64 TotalLength() const { return totalLength_; }

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    PELK_UNKNOWN_IMP

    HRESULT Read(void* data, UInt32 size, UInt32* processedSize) override;
    HRESULT Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) override;

private:
    size_t FindVolume(UInt64 position);

    std::vector<Volume> volumes_;
    UInt64 position_ = 0;
    UInt64 totalLength_ = 0;
    size_t lastVolume_ = 0;
};

// Seek arithmetic shared by the multi-volume streams: the new position for `offset` from `origin`
// (start, current, end), STG_E_INVALIDFUNCTION for another origin, 0x80070083 below 0.
HRESULT ComputeSeekPosition(Int64 offset, UInt32 origin, UInt64 current, UInt64 length, UInt64& result);

// Opens name.001, name.002, ... from the first volume's path until a number is missing. Null when no
// volume exists or one that exists is not a regular file or cannot be measured or opened.
Com::ComPtr<CMultiStream> OpenVolumeSet(const std::filesystem::path& firstVolume);

// ".%03u" of n: ".001" to ".999", then four digits and more.
std::wstring VolumeSuffix(UInt32 number);

}  // namespace PelkArchive
