// A file opened the way CreateFileW opens one, over a POSIX descriptor. Every failing call
// records the matching Windows error as the thread's last error (Platform::GetLastError).
// Share modes have no Linux counterpart: they are accepted and ignored.
#pragma once

#include <filesystem>

#include "platform/win32/types.h"

namespace Platform {

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x100;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;

constexpr UInt32 FILE_BEGIN = 0;
constexpr UInt32 FILE_CURRENT = 1;
constexpr UInt32 FILE_END = 2;

// What GetFileInformationByHandle reports, in Linux terms.
struct FileInformation {
    DWORD attributes = 0;
    FILETIME created{};
    FILETIME accessed{};
    FILETIME modified{};
    UInt64 size = 0;
    UInt64 volumeSerial = 0;  // st_dev
    UInt64 fileIndex = 0;     // st_ino
    UInt32 links = 0;
    UInt32 posixMode = 0;  // st_mode
};

class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle() { Close(); }
    FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Closes what is open, then opens `path`. Opening a folder fails with ERROR_ACCESS_DENIED, as on
    // Windows. A read-only open checks the file's status anyway; `info` receives it when given.
    bool Open(const std::filesystem::path& path, DWORD access, DWORD share, DWORD disposition,
              FileInformation* info = nullptr);
    // Takes ownership of an open descriptor, closing what was open before.
    void Adopt(int descriptor);
    // Closes what is open, then opens an existing regular file (links followed) for reading, and
    // nothing else: a folder fails with ERROR_ACCESS_DENIED, a FIFO, socket or device with
    // ERROR_NOT_SUPPORTED. It never waits: the open is non-blocking (opening a FIFO otherwise blocks
    // until a writer comes) and the type is checked on the opened descriptor. Callers that must not
    // even open a device (which may act on being opened) check the name's type first, as the
    // engine does for archives and sources.
    bool OpenRegularFile(const std::filesystem::path& path, FileInformation* info = nullptr);
    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // Returns false when closing reported an error (the descriptor is gone either way).
    bool Close();

    // One system call; `processed` is 0 at the end of the file.
    bool Read(void* data, UInt32 size, UInt32& processed);
    // One system call; may write less than asked.
    bool Write(const void* data, UInt32 size, UInt32& processed);
    bool Seek(Int64 distance, UInt32 origin, UInt64& newPosition);
    // Cuts or extends the file at the current position.
    bool SetEndOfFile();
    bool GetSize(UInt64& size);
    bool GetInformation(FileInformation& info);
    bool Flush();
    // Starts writing the given range back to disk without waiting, so that a later Flush is short.
    void StartWriteBack(UInt64 offset, UInt64 length);

private:
    int fd_ = -1;
};

}  // namespace Platform
