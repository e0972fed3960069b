/*
 * Implements FileHandle over one POSIX descriptor held in fd_, which is -1 when the handle is
 * closed. Open turns CreateFileW-style access and disposition values into open flags, and every
 * failure becomes a Windows last error. Open, OpenRegularFile and Adopt each close any earlier
 * descriptor first, and move assignment hands the descriptor over. open, read, write and ftruncate
 * are retried when a signal interrupts them.
 */
#include "platform/file/filehandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file/fileattributes.h"
#include "platform/win32/lasterror.h"

namespace Platform {

namespace {

// Example: read and write access with CREATE_ALWAYS gives O_RDWR|O_CREAT|O_TRUNC|O_CLOEXEC.
// OPEN_EXISTING and unknown dispositions add no create flag, so a missing file fails. Access with
// neither generic bit, such as FILE_WRITE_ATTRIBUTES alone, opens read-only.
int OpenFlags(DWORD access, DWORD disposition) {
    int flags = O_CLOEXEC;
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (disposition) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        default:
            break;
    }
    return flags;
}

// Open passes ERROR_FILE_EXISTS as the second argument; every other caller gets
// ERROR_ALREADY_EXISTS.
bool Fail(int errnoValue, DWORD existsError = ERROR_ALREADY_EXISTS) {
    SetLastErrorFromErrno(errnoValue, existsError);
    return false;
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this check a self-move would close the very descriptor it keeps.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool FileHandle::Open(const std::filesystem::path& path, DWORD access, DWORD /*share*/, DWORD disposition,
                      FileInformation* info) {
    Close();
    int fd;
    do {
        // 0666 applies only when O_CREAT creates the file, and the process umask then trims it.
        fd = ::open(path.c_str(), OpenFlags(access, disposition), 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Fail(errno, ERROR_FILE_EXISTS);
    // Only a read-only open can succeed on a folder; any write access already failed with EISDIR.
    struct stat st {};
    // fstat runs only for a read-only open or when info is wanted. If fstat fails, the open still
    // succeeds and info is left unwritten.
    const bool checked = (!(access & GENERIC_WRITE) || info) && ::fstat(fd, &st) == 0;
    if (checked && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Fail(EISDIR);
    }
    if (info && checked) *info = InformationFromStat(st, path.filename().native());
    fd_ = fd;
    // Clears any stale error, so the last error reads 0 after success.
    SetLastError(0);
    return true;
}

void FileHandle::Adopt(int descriptor) {
    Close();
    fd_ = descriptor;
}

bool FileHandle::OpenRegularFile(const std::filesystem::path& path, FileInformation* info) {
    Close();
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ENXIO) {
        SetLastError(ERROR_NOT_SUPPORTED);  // a socket, or a device without a driver
        return false;
    }
    if (fd < 0) return Fail(errno);
    // `opened` owns the descriptor, so its destructor closes it on every early return below.
    FileHandle opened;
    opened.fd_ = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Fail(errno);
    if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
    if (!S_ISREG(st.st_mode)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    // O_NONBLOCK stays: it changes nothing for a regular file, and clearing it would cost two calls
    // per file when thousands of small sources are read.
    if (info) *info = InformationFromStat(st, path.filename().native());
    *this = std::move(opened);
    SetLastError(0);
    return true;
}

bool FileHandle::Close() {
    // Closing an already closed handle is a success.
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 || Fail(errno);
}

bool FileHandle::Read(void* data, UInt32 size, UInt32& processed) {
    processed = 0;
    ssize_t count;
    do {
        count = ::read(fd_, data, size);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return Fail(errno);
    // The count can never exceed `size`, which is itself a UInt32, so the cast keeps every value.
    processed = static_cast<UInt32>(count);
    return true;
}

bool FileHandle::Write(const void* data, UInt32 size, UInt32& processed) {
    processed = 0;
    ssize_t count;
    do {
        count = ::write(fd_, data, size);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return Fail(errno);
    processed = static_cast<UInt32>(count);
    return true;
}

bool FileHandle::Seek(Int64 distance, UInt32 origin, UInt64& newPosition) {
    // Indexed by origin: FILE_BEGIN 0, FILE_CURRENT 1, FILE_END 2. The range check comes before
    // the lookup.
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin > FILE_END) return Fail(EINVAL);
    const off_t result = ::lseek(fd_, distance, kWhence[origin]);
    if (result < 0) {
        // lseek reports EINVAL here when the resulting offset would be negative.
        if (errno == EINVAL) {
            SetLastError(ERROR_NEGATIVE_SEEK);
            return false;
        }
        return Fail(errno);
    }
    newPosition = static_cast<UInt64>(result);
    return true;
}

bool FileHandle::SetEndOfFile() {
    // Seeking 0 from SEEK_CUR reads the current position, which becomes the new length.
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    if (position < 0) return Fail(errno);
    int result;
    do {
        result = ::ftruncate(fd_, position);
    } while (result < 0 && errno == EINTR);
    return result == 0 || Fail(errno);
}

bool FileHandle::GetSize(UInt64& size) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Fail(errno);
    // Unlike InformationFromStat, this reports st_size whatever the file's type.
    size = static_cast<UInt64>(st.st_size);
    return true;
}

bool FileHandle::GetInformation(FileInformation& info) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Fail(errno);
    // The empty name means the hidden bit is never set here.
    info = InformationFromStat(st, {});
    return true;
}

bool FileHandle::Flush() {
    return ::fsync(fd_) == 0 || Fail(errno);
}

// The result is ignored: if the hint fails, a later Flush still writes everything.
void FileHandle::StartWriteBack(UInt64 offset, UInt64 length) {
    ::sync_file_range(fd_, static_cast<off64_t>(offset), static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
}

}  // namespace Platform
