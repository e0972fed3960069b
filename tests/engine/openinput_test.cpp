// What ArchiveEngine::Open reads as an archive: regular files only, after links are followed.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;

// Long enough for any prompt answer; a run that reaches it was blocked.
constexpr std::chrono::seconds kHangDeadline{60};

void MakeFifo(const std::filesystem::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
}

// A listening socket bound to `path`; the descriptor is closed again, the file stays.
void MakeSocketFile(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.native().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(fd);
}

ProcessResult ListWithDeadline(const std::filesystem::path& archive) {
    return RunProcess({(BinaryFolder() / "pelkarc").string(), "list", archive.string()}, {}, {},
                      kHangDeadline);
}

// A named pipe or a device given as the archive blocked the open (or read without end) on the
// window thread: such inputs, and every other input that is not a regular file, are refused at once.
TEST(OpenInput, OnlyRegularFilesAreReadAsArchives) {
    TempDir dir;
    WriteFile(dir / "a.txt", "a");
    Make7zz(dir.Path(), "real.7z", {"a.txt"});
    MakeFifo(dir / "pipe.7z");
    std::filesystem::create_symlink("pipe.7z", dir / "link-to-pipe.7z");
    std::filesystem::create_symlink("real.7z", dir / "link-to-real.7z");
    MakeSocketFile(dir / "socket.zip");
    std::filesystem::create_directory(dir / "folder.7z");
    const std::string refused = "error 7 0x00000000: Archive is not a regular file\n";
    const struct {
        const char* name;
        std::filesystem::path path;
        int exitCode;
        std::string err;
    } rows[] = {
        {"named pipe", dir / "pipe.7z", 7, refused},
        {"link to a named pipe", dir / "link-to-pipe.7z", 7, refused},
        {"socket", dir / "socket.zip", 7, refused},
        {"endless device", "/dev/zero", 7, refused},
        {"folder", dir / "folder.7z", 7, refused},
        {"link to a regular archive", dir / "link-to-real.7z", 0, ""},
    };
    for (const auto& row : rows) {
        const ProcessResult result = ListWithDeadline(row.path);
        EXPECT_FALSE(result.killedAtDeadline) << row.name << ": the open blocked";
        EXPECT_EQ(result.exitCode, row.exitCode) << row.name << ": " << result.err;
        EXPECT_EQ(result.err, row.err) << row.name;
    }
}

// Volumes are read the same way: the numbered volumes of a set, and those a handler asks for by
// name while it opens (the .z01 part of a split zip), blocked when one of them was a named pipe.
TEST(OpenInput, VolumesThatAreNotRegularFilesAreNeverOpened) {
    TempDir dir;
    WriteFile(dir / "r.bin", RandomBytes(200000, 11));
    Make7zz(dir.Path(), "set.7z", {"r.bin"}, {"-v60k", "-mx0"});
    std::filesystem::remove(dir / "set.7z.002");
    MakeFifo(dir / "set.7z.002");
    RunOrFail({"zip", "-q", "-0", "-s", "64k", "split.zip", "r.bin"}, dir.Path());
    ASSERT_TRUE(std::filesystem::exists(dir / "split.z01"));
    std::filesystem::remove(dir / "split.z01");
    MakeFifo(dir / "split.z01");

    const ProcessResult set = ListWithDeadline(dir / "set.7z.001");
    EXPECT_FALSE(set.killedAtDeadline) << "the open of a volume set blocked";
    EXPECT_EQ(set.exitCode, 12) << set.err;
    EXPECT_EQ(set.err, "error 12 0x00000000: Cannot open archive volumes\n");

    const ProcessResult split = ListWithDeadline(dir / "split.zip");
    EXPECT_FALSE(split.killedAtDeadline) << "the handler's request for split.z01 blocked";
    EXPECT_EQ(split.exitCode, 0) << "what the last part holds still lists: " << split.err;
    EXPECT_NE(split.err.find("notice: "), std::string::npos) << "the missing part is reported: " << split.err;
}

}  // namespace
