/*
 * Implements a writable split-archive stream over a virtual length: each position maps to a volume
 * index and offset through the size list, whose last entry repeats for every later volume. Writes
 * and length changes create volumes on demand under fresh temporary names, grow or cut them with
 * ftruncate, and rename each to its final numbered name once it is full and neither the
 * restriction range nor the length mark holds it back. openOrder_ records which volume files are
 * open. FinalFlush has to succeed before destruction, or the destructor deletes every volume.
 */
#include "engine/multioutstream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <thread>

#include "engine/infilestream.h"
#include "engine/multistream.h"
#include "platform/file/fileoperations.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"

namespace PelkArchive {

namespace {

// Upper bound for one chunk in WriteChunk, applied besides the room left in the current volume.
constexpr UInt32 kMaxChunk = 0x400000;
// After this many taken temporary names, CreateVolume gives up with ERROR_ALREADY_EXISTS.
constexpr int kMaxNameAttempts = 100;

enum class NameState { Missing, File, Folder, Unknown };

// lstat does not follow a symbolic link, so a link counts as File whatever it points to; any
// failure other than ENOENT gives Unknown, which CreateVolume treats as a name already taken.
NameState StateOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? NameState::Folder : NameState::File;
    return errno == ENOENT ? NameState::Missing : NameState::Unknown;
}

// Mixes the clock's ticks, a hash of the thread id and the process id so that writers running at
// once draw different temporary names.
UInt32 NameSeed() {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto thread = std::hash<std::thread::id>()(std::this_thread::get_id());
    return static_cast<UInt32>(ticks ^ thread ^ (static_cast<UInt64>(::getpid()) << 16));
}

// Attempt 0 gives "name.tmp"; later attempts add eight hex digits from the seed stepped by an odd
// multiple of the attempt, so each attempt within one call yields a different name.
std::filesystem::path TemporaryName(const std::filesystem::path& finalPath, int attempt, UInt32 seed) {
    if (attempt == 0) return finalPath.native() + ".tmp";
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08X.tmp", seed + static_cast<UInt32>(attempt) * 0x9E3779B9u);
    return finalPath.native() + suffix;
}

}  // namespace

CMultiOutStream::CMultiOutStream(std::wstring prefix, std::vector<UInt64> sizes)
    : prefix_(std::move(prefix)), sizes_(std::move(sizes)) {
    // Refused because VolumeIndexOf divides by the last size and that size stands for every volume
    // past the list.
    if (sizes_.empty() || sizes_.back() == 0) throw std::invalid_argument("zero size last volume");
}

CMultiOutStream::~CMultiOutStream() {
    for (auto& volume : volumes_) {
        volume.file.Close();
        // Files are deleted only while disposable_ is set, that is until FinalFlush succeeds;
        // finalized volumes are deleted too, since their currentPath is then the final name.
        if (disposable_) Platform::ForceDeleteFile(volume.currentPath);
    }
}

HRESULT CMultiOutStream::QueryInterface(const GUID& iid, void** object) {
    return Com::AnswerInterface(iid, object,
                                {{Com::IID_IUnknown, static_cast<IOutStream*>(this)},
                                 {IID_IOutStream, static_cast<IOutStream*>(this)},
                                 {IID_ISequentialOutStream, static_cast<IOutStream*>(this)},
                                 {IID_IStreamSetRestriction, static_cast<IStreamSetRestriction*>(this)}});
}

// Indices past the list reuse the last size: sizes {100, 50} give 100, 50, 50, 50, ...
UInt64 CMultiOutStream::VolumeSize(UInt64 index) const {
    return index < sizes_.size() ? sizes_[index] : sizes_.back();
}

// Sum of the listed sizes before index plus the repeated last size for the rest: with {100, 50},
// volume 3 starts at 100 + 50 + 1 × 50 = 200.
UInt64 CMultiOutStream::VolumeStart(UInt64 index) const {
    UInt64 start = 0;
    const UInt64 listed = std::min<UInt64>(index, sizes_.size());
    for (UInt64 i = 0; i < listed; ++i)
        start += sizes_[i];
    return start + (index - listed) * sizes_.back();
}

// Walks the listed sizes except the last, then divides what remains by the last size: with {100,
// 50}, position 120 gives 1 + 20 / 50 = 1 and position 230 gives 1 + 130 / 50 = 3.
UInt64 CMultiOutStream::VolumeIndexOf(UInt64 position) const {
    UInt64 start = 0;
    for (size_t i = 0; i + 1 < sizes_.size(); ++i) {
        if (position < start + sizes_[i]) return i;
        start += sizes_[i];
    }
    return sizes_.size() - 1 + (position - start) / sizes_.back();
}

// The suffix's leading dot is dropped, so index 0 appends "001" directly to the prefix.
std::filesystem::path CMultiOutStream::FinalName(UInt64 index) const {
    return Platform::PathFromWide(prefix_ + VolumeSuffix(static_cast<UInt32>(index + 1)).substr(1));
}

// A volume starting below globalMark_ is held back outright. Otherwise, with a non-empty
// restriction [begin, end), it is held when its start lies inside the range, or when it starts
// before begin and the bytes it holds reach past begin: with [150, 300), a volume at 100 holding
// 60 bytes is held, one holding 50 is not.
bool CMultiOutStream::IsHeldBack(size_t index) const {
    const UInt64 start = VolumeStart(index);
    if (start < globalMark_) return true;
    if (restrictBegin_ == restrictEnd_) return false;
    const UInt64 written = volumes_[index].realSize;
    return (restrictBegin_ <= start && start < restrictEnd_) ||
           (start < restrictBegin_ && restrictBegin_ < start + written);
}

HRESULT CMultiOutStream::CreateVolume(size_t index) {
    const auto finalPath = FinalName(index);
    // An existing file at the final name is refused up front, since the rename in FinalizeVolume
    // never replaces a file.
    if (StateOf(finalPath) == NameState::File) return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
    if (openOrder_.size() >= kMaxOpenFiles) CloseVolume(openOrder_.back());
    VolumeFile volume;
    volume.finalPath = finalPath;
    const UInt32 seed = NameSeed();
    // Tries the plain ".tmp" name first, then seeded names; a candidate that exists in any form is
    // skipped, and if one appears between the check and the open, CREATE_NEW fails with
    // ERROR_FILE_EXISTS and the loop moves on.
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        auto candidate = TemporaryName(finalPath, attempt, seed);
        if (StateOf(candidate) != NameState::Missing) continue;
        if (volume.file.Open(candidate, Platform::GENERIC_WRITE, Platform::FILE_SHARE_READ,
                             Platform::CREATE_NEW)) {
            volume.currentPath = std::move(candidate);
            break;
        }
        if (Platform::GetLastError() != ERROR_FILE_EXISTS) return LastErrorResult();
    }
    if (!volume.file.IsOpen()) return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
    // Appended at the end, so callers must pass index equal to volumes_.size(), as
    // EnsureVolumesUpTo does.
    volumes_.push_back(std::move(volume));
    openOrder_.push_back(index);
    return S_OK;
}

// Creates every volume up to `index`; the ones before it were skipped over by a seek, so they get
// their full size at once and are finalized unless the writer may still need them.
HRESULT CMultiOutStream::EnsureVolumesUpTo(UInt64 index) {
    // Checked before anything is created, so no volume past the limit appears on disk.
    if (index >= kMaxVolumes) return RefuseBeyondLimit();
    while (volumes_.size() <= index) {
        const size_t created = volumes_.size();
        if (const HRESULT result = CreateVolume(created); result != S_OK) return result;
        // The target volume stays open and empty for the caller to write or size; only the ones
        // before it are filled out to full length.
        if (created == index) break;
        if (const HRESULT result = ResizeVolume(created, VolumeSize(created)); result != S_OK) return result;
        if (!IsHeldBack(created)) {
            if (const HRESULT result = FinalizeVolume(created); result != S_OK) return result;
        }
    }
    return S_OK;
}

HRESULT CMultiOutStream::OpenVolume(size_t index) {
    VolumeFile& volume = volumes_[index];
    if (volume.file.IsOpen()) return S_OK;
    if (openOrder_.size() >= kMaxOpenFiles) CloseVolume(openOrder_.back());
    // A closed volume is reopened under its current name, temporary or final, without being
    // created anew.
    if (!volume.file.Open(volume.currentPath, Platform::GENERIC_WRITE, Platform::FILE_SHARE_READ,
                          Platform::OPEN_EXISTING))
        return LastErrorResult();
    openOrder_.push_back(index);
    UInt64 size = 0;
    if (!volume.file.GetSize(size)) return LastErrorResult();
    // realSize is the stream's own record of the file's length; a file whose size no longer
    // matches it is refused with E_FAIL rather than written.
    return size == volume.realSize ? S_OK : E_FAIL;
}

HRESULT CMultiOutStream::CloseVolume(size_t index) {
    // Removed from openOrder_ even when closing fails, so the record of open files shrinks either
    // way.
    std::erase(openOrder_, index);
    return volumes_[index].file.Close() ? S_OK : LastErrorResult();
}

HRESULT CMultiOutStream::FinalizeVolume(size_t index) {
    VolumeFile& volume = volumes_[index];
    if (const HRESULT result = CloseVolume(index); result != S_OK) return result;
    // An already finalized volume is only closed, which lets FinalFlush call this on every volume.
    if (volume.finalized) return S_OK;
    if (!Platform::MoveFileEx(volume.currentPath, volume.finalPath, 0)) return LastErrorResult();
    volume.currentPath = volume.finalPath;
    volume.finalized = true;
    return S_OK;
}

HRESULT CMultiOutStream::ResizeVolume(size_t index, UInt64 size) {
    VolumeFile& volume = volumes_[index];
    // Equal sizes skip opening the file, so closed or finalized volumes already of the right size
    // are left alone.
    if (volume.realSize == size) return S_OK;
    if (const HRESULT result = OpenVolume(index); result != S_OK) return result;
    // ftruncate grows the file with zero bytes or cuts it; errno is copied into the last error so
    // LastErrorResult reports it.
    if (::ftruncate(volume.file.Descriptor(), static_cast<off_t>(size)) != 0) {
        Platform::SetLastErrorFromErrno(errno);
        return LastErrorResult();
    }
    volume.realSize = size;
    return S_OK;
}

// Gives every volume the size the virtual length asks for, creating missing ones.
HRESULT CMultiOutStream::ResizeAll() {
    // Length 0 needs no volume; otherwise every volume up to the one holding the last byte is
    // created first.
    if (length_ > 0) {
        if (const HRESULT result = EnsureVolumesUpTo(VolumeIndexOf(length_ - 1)); result != S_OK)
            return result;
    }
    for (size_t i = 0; i < volumes_.size(); ++i) {
        const UInt64 start = VolumeStart(i);
        // Each volume gets the part of the length it covers: length 230 with sizes {100, 50} gives
        // 100, 50, 50 and 30; volumes starting at or past the length are cut to 0 bytes.
        const UInt64 wanted = length_ <= start ? 0 : std::min(length_ - start, VolumeSize(i));
        if (const HRESULT result = ResizeVolume(i, wanted); result != S_OK) return result;
    }
    return S_OK;
}

HRESULT CMultiOutStream::ChangeLength(UInt64 newLength) {
    // Checks the volume of the last byte, so a length ending exactly on a volume boundary does not
    // count the next volume.
    if (newLength > 0 && VolumeIndexOf(newLength - 1) >= kMaxVolumes) return RefuseBeyondLimit();
    // Growing the length, or cutting it below the current mark, moves globalMark_ to the new
    // length; cutting to a length still above the mark leaves it. IsHeldBack then keeps every
    // volume starting below the mark from being renamed.
    if (newLength > length_ || newLength < globalMark_) globalMark_ = newLength;
    length_ = newLength;
    return ResizeAll();
}

HRESULT CMultiOutStream::RefuseBeyondLimit() {
    // Nothing clears this flag, so VolumeLimitReached still reports it after the failing call has
    // returned.
    limitReached_ = true;
    return E_INVALIDARG;
}

HRESULT CMultiOutStream::WriteChunk(const unsigned char* data, UInt32 size, UInt32& written) {
    written = 0;
    const UInt64 index = VolumeIndexOf(position_);
    if (index >= kMaxVolumes) return RefuseBeyondLimit();
    if (const HRESULT result = EnsureVolumesUpTo(index); result != S_OK) return result;
    if (const HRESULT result = OpenVolume(index); result != S_OK) return result;
    VolumeFile& volume = volumes_[index];
    const UInt64 offset = position_ - VolumeStart(index);
    // The chunk stops at the end of the current volume and at kMaxChunk, so one call writes into a
    // single file; Write loops for the rest.
    const auto chunk = static_cast<UInt32>(std::min<UInt64>({size, VolumeSize(index) - offset, kMaxChunk}));
    UInt64 ignored = 0;
    if (!volume.file.Seek(static_cast<Int64>(offset), Platform::FILE_BEGIN, ignored))
        return LastErrorResult();
    if (!volume.file.Write(data, chunk, written)) return LastErrorResult();
    // A write that moves no byte is an error, otherwise the loop in Write would never advance.
    if (written == 0) return E_FAIL;
    volume.realSize = std::max(volume.realSize, offset + written);
    position_ += written;
    length_ = std::max(length_, position_);
    // A volume that has just become full is renamed at once unless held back; held ones wait for
    // SetRestriction or FinalFlush.
    if (volume.realSize == VolumeSize(index) && !IsHeldBack(index)) return FinalizeVolume(index);
    return S_OK;
}

HRESULT CMultiOutStream::Write(const void* data, UInt32 size, UInt32* processedSize) {
    if (processedSize) *processedSize = 0;
    if (size == 0) return S_OK;
    // After a seek past the end, the length is first extended to the position, which creates the
    // volumes in the gap and fills them with zero bytes.
    if (position_ > length_) {
        if (const HRESULT result = ChangeLength(position_); result != S_OK) return result;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    UInt32 total = 0;
    while (total < size) {
        UInt32 written = 0;
        const HRESULT result = WriteChunk(bytes + total, size - total, written);
        total += written;
        // Progress is reported after every chunk, so a failure still tells how many bytes reached
        // the files.
        if (processedSize) *processedSize = total;
        if (result != S_OK) return result;
    }
    return S_OK;
}

HRESULT CMultiOutStream::Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) {
    UInt64 position = 0;
    if (const HRESULT result = ComputeSeekPosition(offset, seekOrigin, position_, length_, position);
        result != S_OK)
        return result;
    // Only the position moves; a position past the length touches no file until the next write.
    position_ = position;
    if (newPosition) *newPosition = position_;
    return S_OK;
}

HRESULT CMultiOutStream::SetSize(UInt64 newSize) {
    // Sizes that do not fit Int64 are refused, matching the signed arithmetic of
    // ComputeSeekPosition.
    if (static_cast<Int64>(newSize) < 0) return HRESULT_FROM_WIN32(ERROR_NEGATIVE_SEEK);
    return ChangeLength(newSize);
}

HRESULT CMultiOutStream::SetRestriction(UInt64 begin, UInt64 end) {
    if (end < begin) return E_FAIL;
    const UInt64 oldBegin = restrictBegin_;
    const UInt64 oldEnd = restrictEnd_;
    restrictBegin_ = begin;
    restrictEnd_ = end;
    // With no earlier restriction nothing was held by it, so nothing is freed.
    if (oldBegin == oldEnd) return S_OK;
    UInt64 freedBegin = oldBegin;
    UInt64 freedEnd = oldEnd;
    // Only the part of the old range the new one no longer covers is freed: old [100, 300) and new
    // [100, 200) free [200, 300); new [150, 300) frees [100, 150); a grown range frees nothing;
    // when both ends change the whole old range is checked.
    if (oldBegin == begin && oldEnd != end) {
        freedBegin = std::min(end, oldEnd);
    } else if (oldEnd == end && oldBegin != begin) {
        freedEnd = std::max(begin, oldBegin);
    } else if (oldBegin == begin && oldEnd == end) {
        return S_OK;
    }
    return freedBegin < freedEnd ? FinalizeCompleteVolumes(freedBegin, freedEnd) : S_OK;
}

HRESULT CMultiOutStream::FinalizeCompleteVolumes(UInt64 begin, UInt64 end) {
    // Starts at the volume holding begin and stops at the first one starting at or after end or
    // the length, or not yet full; full ones that are finalized or still held back are passed
    // over.
    for (UInt64 index = VolumeIndexOf(begin); index < volumes_.size(); ++index) {
        const UInt64 start = VolumeStart(index);
        if (start >= end || start >= length_ || volumes_[index].realSize != VolumeSize(index)) break;
        if (volumes_[index].finalized || IsHeldBack(index)) continue;
        if (const HRESULT result = FinalizeVolume(index); result != S_OK) return result;
    }
    return S_OK;
}

HRESULT CMultiOutStream::FinalFlush() {
    HRESULT first = S_OK;
    const auto keep = [&first](HRESULT result) {
        if (first == S_OK && result != S_OK) first = result;
    };
    // Volumes starting at or past the length hold no byte of it and are closed and deleted from
    // the end backwards.
    while (!volumes_.empty() && VolumeStart(volumes_.size() - 1) >= length_) {
        keep(CloseVolume(volumes_.size() - 1));
        if (!Platform::ForceDeleteFile(volumes_.back().currentPath)) keep(LastErrorResult());
        volumes_.pop_back();
    }
    keep(ResizeAll());
    // Every remaining volume is renamed, including ones ResizeAll has just created.
    for (size_t i = 0; i < volumes_.size(); ++i)
        keep(FinalizeVolume(i));
    // Any volume file still open after the renames counts as a failure.
    if (!openOrder_.empty()) keep(E_FAIL);
    // Only complete success keeps the files; otherwise disposable_ stays set and the destructor
    // deletes them.
    if (first == S_OK) disposable_ = false;
    return first;
}

}  // namespace PelkArchive
