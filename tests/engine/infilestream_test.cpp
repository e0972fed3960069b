#include "engine/infilestream.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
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

// Reads through a stream that expects `expected` bytes, in pieces of `piece`, until the end, a
// failure, or (`stopAtExpected`, as a reader that trusts the size) the expected size, then releases
// it; returns the last read's result and how often the change was reported, release included.
std::pair<HRESULT, int> ReadAll(const std::filesystem::path& path, UInt64 expected, UInt32 piece,
                                bool stopAtExpected, const std::function<void()>& afterFirstRead) {
    Com::ComPtr<CInFileStream> stream(new CInFileStream());
    EXPECT_TRUE(stream->Open(path));
    int reports = 0;
    stream->ExpectSize(expected, [&reports] { ++reports; });
    std::string buffer(piece, '\0');
    UInt64 total = 0;
    HRESULT result = S_OK;
    for (;;) {
        UInt32 processed = 0;
        result = stream->Read(buffer.data(), piece, &processed);
        if (result != S_OK || processed == 0) break;
        if (total == 0 && afterFirstRead) afterFirstRead();
        total += processed;
        if (stopAtExpected && total == expected) break;
    }
    stream.Reset();
    return {result, reports};
}

// Regression: a source that shrank or grew while it was read was stored cut short, without error.
// A reader that reads on to the end sees the change in a failing read; one that stops at the size
// learns it from the report made when it releases the stream.
TEST(CInFileStream, ReportsASizeOtherThanExpected) {
    TempDir dir;
    const auto path = dir / "source.bin";
    const std::string content(10000, 'x');
    const auto grow = [&] { WriteFile(path, content + "more"); };
    const auto cut = [&] { std::filesystem::resize_file(path, 5000); };
    const struct {
        const char* name;
        std::string content;
        UInt64 expected;
        UInt32 piece;
        bool stopAtExpected;
        std::function<void()> afterFirstRead;
        HRESULT lastRead;
        bool reported;
    } rows[] = {
        {"unchanged", content, 10000, 4096, false, {}, S_OK, false},
        {"unchanged, read in one piece", content, 10000, 10000, false, {}, S_OK, false},
        {"unchanged, reader stops at the size", content, 10000, 4000, true, {}, S_OK, false},
        {"shorter than expected", content, 12000, 4096, false, {}, E_FAIL, true},
        {"longer than expected", content, 8000, 4096, false, {}, E_FAIL, true},
        {"longer, reader stops at the size", content, 8000, 4000, true, {}, S_OK, true},
        {"grew while read", content, 10000, 4096, false, grow, E_FAIL, true},
        {"grew while read, reader stops at the size", content, 10000, 5000, true, grow, S_OK, true},
        {"cut while read", content, 10000, 4096, false, cut, E_FAIL, true},
    };
    for (const auto& row : rows) {
        WriteFile(path, row.content);
        const auto [result, reports] =
            ReadAll(path, row.expected, row.piece, row.stopAtExpected, row.afterFirstRead);
        EXPECT_EQ(result, row.lastRead) << row.name;
        EXPECT_EQ(reports, row.reported ? 1 : 0) << row.name;
    }
}

}  // namespace
