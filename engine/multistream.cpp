/*
 * Joins numbered volume files into one read-only stream. OpenVolumeSet opens name.001 onward until
 * a number is missing, SetVolumes gives each volume its start offset, and Read maps the shared
 * position to one volume, seeking that volume's own stream only when its remembered position
 * differs. VolumeSuffix and ComputeSeekPosition serve the writing stream as well.
 */
#include "engine/multistream.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "engine/regularinputfile.h"
#include "platform/text/utf.h"

namespace PelkArchive {

std::wstring VolumeSuffix(UInt32 number) {
    wchar_t buffer[16];
    // %03u pads to at least three digits: 7 gives ".007", 1000 gives ".1000".
    std::swprintf(buffer, 16, L".%03u", number);
    return buffer;
}

HRESULT ComputeSeekPosition(Int64 offset, UInt32 origin, UInt64 current, UInt64 length, UInt64& result) {
    Int64 base;
    switch (origin) {
        case 0:
            base = 0;
            break;
        case 1:
            base = static_cast<Int64>(current);
            break;
        case 2:
            base = static_cast<Int64>(length);
            break;
        default:
            return STG_E_INVALIDFUNCTION;
    }
    // Only a result below 0 is refused; positions past the length are allowed: current 10 with
    // offset -20 from origin 1 fails, offset +20 gives 30 whatever the length.
    if (offset < 0 && base + offset < 0) return HRESULT_FROM_WIN32(ERROR_NEGATIVE_SEEK);
    result = static_cast<UInt64>(base + offset);
    return S_OK;
}

void CMultiStream::SetVolumes(std::vector<Volume> volumes) {
    volumes_ = std::move(volumes);
    totalLength_ = 0;
    for (auto& volume : volumes_) {
        // Starts are running sums: sizes 100, 50, 80 give starts 0, 100, 150 and a total of 230.
        volume.start = totalLength_;
        volume.position = 0;
        totalLength_ += volume.size;
    }
    position_ = 0;
    lastVolume_ = 0;
}

HRESULT CMultiStream::QueryInterface(const GUID& iid, void** object) {
    return Com::AnswerInterface(iid, object,
                                {{Com::IID_IUnknown, static_cast<IInStream*>(this)},
                                 {IID_IInStream, static_cast<IInStream*>(this)},
                                 {IID_ISequentialInStream, static_cast<IInStream*>(this)}});
}

// Binary search for the volume whose range holds `position`, starting with the last one used.
size_t CMultiStream::FindVolume(UInt64 position) {
    const auto holds = [&](size_t i) {
        return position >= volumes_[i].start && position < volumes_[i].start + volumes_[i].size;
    };
    if (lastVolume_ < volumes_.size() && holds(lastVolume_)) return lastVolume_;
    // Keeps volumes_[low].start <= position; Read passes only positions below the total, so starts
    // 0, 100, 150 and position 120 narrow to [1, 2) and return 1.
    size_t low = 0;
    size_t high = volumes_.size();
    while (high - low > 1) {
        const size_t middle = (low + high) / 2;
        (position < volumes_[middle].start ? high : low) = middle;
    }
    return low;
}

HRESULT CMultiStream::Read(void* data, UInt32 size, UInt32* processedSize) {
    if (processedSize) *processedSize = 0;
    // Reading at or past the end returns S_OK with 0 bytes.
    if (size == 0 || position_ >= totalLength_) return S_OK;
    const size_t index = FindVolume(position_);
    lastVolume_ = index;
    Volume& volume = volumes_[index];
    const UInt64 offset = position_ - volume.start;
    // The volume's stream is sought only when its own position differs, so sequential reads within
    // one volume skip the seek.
    if (volume.position != offset) {
        UInt64 moved = 0;
        if (const HRESULT result = volume.stream->Seek(static_cast<Int64>(offset), 0, &moved); result != S_OK)
            return result;
        volume.position = moved;
    }
    // Clipped to the volume's end, so a read never spans two volumes; callers read again for the
    // rest.
    const auto wanted = static_cast<UInt32>(std::min<UInt64>(size, volume.size - offset));
    UInt32 read = 0;
    const HRESULT result = volume.stream->Read(data, wanted, &read);
    volume.position += read;
    position_ += read;
    if (processedSize) *processedSize = read;
    // The volume stream's result is passed on unchanged, with the bytes it did read already
    // counted.
    return result;
}

HRESULT CMultiStream::Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) {
    UInt64 position = 0;
    if (const HRESULT result = ComputeSeekPosition(offset, seekOrigin, position_, totalLength_, position);
        result != S_OK)
        return result;
    position_ = position;
    if (newPosition) *newPosition = position_;
    return S_OK;
}

Com::ComPtr<CMultiStream> OpenVolumeSet(const std::filesystem::path& firstVolume) {
    // replace_extension drops the last extension, ".001" for a first volume, leaving the base the
    // numbers are appended to.
    const std::wstring base = Platform::WideFromPath(std::filesystem::path(firstVolume).replace_extension());
    std::vector<CMultiStream::Volume> volumes;
    for (UInt32 number = 1;; ++number) {
        const auto name = Platform::PathFromWide(base + VolumeSuffix(number));
        std::error_code error;
        // The first absent number, or one whose existence cannot be checked, ends the set.
        if (!std::filesystem::exists(name, error) || error) break;
        const auto size = std::filesystem::file_size(name, error);
        // A volume that exists but cannot be measured or opened fails the whole set with null.
        if (error) return {};
        Com::ComPtr<CInFileStream> stream;
        if (OpenRegularInputFile(name, stream) != InputFileResult::Opened) return {};
        volumes.push_back({stream.Get(), size, 0, 0});
    }
    if (volumes.empty()) return {};
    Com::ComPtr<CMultiStream> result(new CMultiStream());
    result->SetVolumes(std::move(volumes));
    return result;
}

}  // namespace PelkArchive
