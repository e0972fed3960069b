// A file opened for writing, handed to the library as an output stream. Writes loop until every
// byte is written, at most 4 MiB per system call; the last Release closes the file.
#pragma once

#include <filesystem>

#include "engine/myunknown.h"
#include "engine/sevenzipinterfaces.h"
#include "platform/file/filehandle.h"

namespace PelkArchive {

class COutFileStream final : public CMyUnknownImp, public IOutStream {
public:
    // GENERIC_WRITE, FILE_SHARE_READ and the given disposition (an existing file is truncated by
    // CREATE_ALWAYS); on failure the last error is left for the caller.
    bool Create(const std::filesystem::path& path, DWORD disposition = Platform::CREATE_ALWAYS);
    // Writes to a file the caller opened (for one created exclusively below a folder descriptor).
    void Adopt(Platform::FileHandle file);
    // Closes the file now (the object may live on); false when the system reported an error.
    bool Close() { return file_.Close(); }
    bool IsOpen() const { return file_.IsOpen(); }
    // For output that will be synced before it is committed: start writing data back to disk as it
    // comes, so the final sync does not wait for all of it at once.
    void EnableWriteBehind() { writeBehind_ = true; }
    Platform::FileHandle& File() { return file_; }
    // The Windows error of the first write that failed, 0 when none did: the library may report
    // such an item as damaged or not at all, so its owner checks here before keeping the file.
    DWORD WriteError() const { return writeError_; }

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    PELK_UNKNOWN_IMP

    HRESULT Write(const void* data, UInt32 size, UInt32* processedSize) override;
    HRESULT Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) override;
    HRESULT SetSize(UInt64 newSize) override;

private:
    Platform::FileHandle file_;
    UInt64 bytesWritten_ = 0;
    bool writeBehind_ = false;
    UInt64 writtenBack_ = 0;  // bytes handed to write-back so far
    DWORD writeError_ = 0;
};

}  // namespace PelkArchive
