/*
 * Puts the library's output stream on a platform file handle. Write splits requests into chunks,
 * counts bytes and keeps the first write error. With write-behind on, each further 8 MiB starts a
 * write-back. SetSize resizes the file without moving the caller's position.
 */
#include "engine/outfilestream.h"

#include <algorithm>

#include "engine/infilestream.h"
#include "platform/win32/lasterror.h"

namespace PelkArchive {

namespace {
constexpr UInt32 kMaxChunk = 0x400000;
// 8 << 20 is 8 MiB, the least amount of new data that starts a write-back.
constexpr UInt64 kWriteBehindChunk = 8 << 20;
}  // namespace

bool COutFileStream::Create(const std::filesystem::path& path, DWORD disposition) {
    bytesWritten_ = 0;
    return file_.Open(path, Platform::GENERIC_WRITE, Platform::FILE_SHARE_READ, disposition);
}

void COutFileStream::Adopt(Platform::FileHandle file) {
    bytesWritten_ = 0;
    file_ = std::move(file);
}

HRESULT COutFileStream::QueryInterface(const GUID& iid, void** object) {
    return Com::AnswerInterface(iid, object,
                                {{Com::IID_IUnknown, static_cast<IOutStream*>(this)},
                                 {IID_IOutStream, static_cast<IOutStream*>(this)},
                                 {IID_ISequentialOutStream, static_cast<IOutStream*>(this)}});
}

HRESULT COutFileStream::Write(const void* data, UInt32 size, UInt32* processedSize) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    UInt32 total = 0;
    HRESULT result = S_OK;
    while (total < size) {
        UInt32 written = 0;
        // Each pass writes at most kMaxChunk bytes: a 10 MiB request goes as 4, 4 and 2 MiB.
        if (!file_.Write(bytes + total, std::min(size - total, kMaxChunk), written)) {
            if (writeError_ == 0) writeError_ = Platform::GetLastError();
            result = LastErrorResult();
            break;
        }
        // A successful write of zero bytes ends the loop, so S_OK comes back with processedSize
        // short of size.
        if (written == 0) break;
        total += written;
    }
    bytesWritten_ += total;
    // The range runs from the previous write-back end to the current count: after 9 MiB, bytes 0
    // to 9 MiB go.
    if (writeBehind_ && bytesWritten_ - writtenBack_ >= kWriteBehindChunk) {
        file_.StartWriteBack(writtenBack_, bytesWritten_ - writtenBack_);
        writtenBack_ = bytesWritten_;
    }
    if (processedSize) *processedSize = total;
    return result;
}

HRESULT COutFileStream::Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) {
    if (seekOrigin > Platform::FILE_END) return STG_E_INVALIDFUNCTION;
    UInt64 position = 0;
    if (!file_.Seek(offset, seekOrigin, position)) return LastErrorResult();
    if (newPosition) *newPosition = position;
    return S_OK;
}

HRESULT COutFileStream::SetSize(UInt64 newSize) {
    UInt64 current = 0;
    UInt64 ignored = 0;
    // SetEndOfFile works at the file pointer, so the position is saved and restored even when
    // resizing fails.
    if (!file_.Seek(0, Platform::FILE_CURRENT, current)) return LastErrorResult();
    if (!file_.Seek(static_cast<Int64>(newSize), Platform::FILE_BEGIN, ignored)) return LastErrorResult();
    const bool resized = file_.SetEndOfFile();
    const HRESULT resizeResult = resized ? S_OK : LastErrorResult();
    if (!file_.Seek(static_cast<Int64>(current), Platform::FILE_BEGIN, ignored)) return LastErrorResult();
    return resizeResult;
}

}  // namespace PelkArchive
