// A file opened for reading, handed to the library as an input stream. Reads go to the system in
// pieces of at most 4 MiB.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "engine/myunknown.h"
#include "engine/sevenzipinterfaces.h"
#include "platform/file/filehandle.h"

namespace PelkArchive {

class CInFileStream final : public CMyUnknownImp,
                            public IInStream,
                            public IStreamGetSize,
                            public IStreamGetProps,
                            public IStreamGetProps2,
                            public IStreamGetProp {
public:
    // Opens a regular file (links followed) for reading; never waits, so a FIFO, a socket or a device
    // is refused (Platform::FileHandle::OpenRegularFile). On failure the last error is left for the
    // caller.
    bool Open(const std::filesystem::path& path);
    ~CInFileStream() override;

    // Makes reads check that the file still holds exactly `size` bytes, the size it had when it was
    // chosen: a read that goes past it, or the end of the file before it, fails with E_FAIL and calls
    // `onChange` once, on the reading thread. A reader that stops at the size without reading on to
    // the end gets the file's current size checked when the stream is released instead.
    void ExpectSize(UInt64 size, std::function<void()> onChange);

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    PELK_UNKNOWN_IMP

    HRESULT Read(void* data, UInt32 size, UInt32* processedSize) override;
    HRESULT Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) override;
    HRESULT GetSize(UInt64* size) override;
    HRESULT GetProps(UInt64* size, FILETIME* cTime, FILETIME* aTime, FILETIME* mTime,
                     UInt32* attrib) override;
    HRESULT GetProps2(CStreamFileProps* props) override;
    HRESULT GetProperty(PROPID propId, PROPVARIANT* value) override;
    HRESULT ReloadProps() override;

private:
    HRESULT EnsureInformation();
    // False (and the change reported) when a read of `processed` bytes at the current position
    // shows that the file no longer has the expected size.
    bool KeepsExpectedSize(UInt32 requested, UInt32 processed);
    void CheckSizeAtRelease();
    void ReportChange();

    Platform::FileHandle file_;
    Platform::FileInformation information_;
    bool informationValid_ = false;
    UInt64 position_ = 0;
    std::optional<UInt64> expectedSize_;
    std::function<void()> onChange_;
    bool changed_ = false;
    bool endSeen_ = false;  // a read returned the end of the file exactly at the expected size
};

// HRESULT_FROM_WIN32 of the thread's last error, E_FAIL when it is 0.
HRESULT LastErrorResult();

}  // namespace PelkArchive
