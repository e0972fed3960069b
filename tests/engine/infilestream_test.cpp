#include "engine/infilestream.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win32/lasterror.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

// A writer waiting on a FIFO. If the code under test opened the FIFO for reading (which blocks
// while no writer comes), this writer lets that open return, so a fault shows as a failed
// expectation and never as a hang; at the end it is released by a reader of our own.
class WaitingFifoWriter {
public:
    explicit WaitingFifoWriter(const std::filesystem::path& fifo)
        : fifo_(fifo), thread_([this] {
              const int fd = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
              if (fd >= 0) ::close(fd);
          }) {}
    ~WaitingFifoWriter() {
        const int reader = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_.join();
        if (reader >= 0) ::close(reader);
    }

private:
    std::filesystem::path fifo_;
    std::thread thread_;
};

void MakeSocket(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.native().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// Regression: a FIFO among the sources blocked the update in open forever, and a socket or a
// device was opened like a file.
TEST(CInFileStream, OpensRegularFilesOnlyAndNeverWaits) {
    TempDir dir;
    WriteFile(dir / "file.txt", "data");
    std::filesystem::create_symlink(dir / "file.txt", dir / "link");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    MakeSocket(dir / "socket");
    const WaitingFifoWriter writer(dir / "fifo");
    const struct {
        const char* name;
        std::filesystem::path path;
        bool opens;
        DWORD error;
    } rows[] = {
        {"regular file", dir / "file.txt", true, 0},
        {"link to a regular file", dir / "link", true, 0},
        {"folder", dir.Path(), false, ERROR_ACCESS_DENIED},
        {"FIFO", dir / "fifo", false, ERROR_NOT_SUPPORTED},
        {"socket", dir / "socket", false, ERROR_NOT_SUPPORTED},
        {"character device", "/dev/null", false, ERROR_NOT_SUPPORTED},
        {"missing", dir / "missing", false, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& row : rows) {
        Com::ComPtr<CInFileStream> stream(new CInFileStream());
        EXPECT_EQ(stream->Open(row.path), row.opens) << row.name;
        EXPECT_EQ(Platform::GetLastError(), row.error) << row.name;
    }
}

}  // namespace
