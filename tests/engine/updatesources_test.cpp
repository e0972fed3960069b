// What an update does with sources that are not plain files, or that change while they are read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "platform/text/utf.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

// Regression: a named pipe among the sources blocked the update in open forever, and a socket
// failed the whole job with "Cannot open source". The program runs in a child with a deadline, so
// that the fault shows as a failure and not as a hung test.
TEST(UpdateSources, SpecialFilesAreSkippedWithANotice) {
    TempDir dir;
    WriteFile(dir / "d/file.txt", "data");
    ASSERT_EQ(::mkfifo((dir / "d/pipe").c_str(), 0600), 0);
    RunPython("import socket, sys\nsocket.socket(socket.AF_UNIX).bind(sys.argv[1])\n",
              {(dir / "d/socket").string()});
    for (const char* name : {"out.7z", "out.zip"}) {
        SCOPED_TRACE(name);
        const auto result =
            RunProcess({"timeout", "-s", "KILL", "120", (BinaryFolder() / "pelkarc").string(), "create",
                        (dir / name).string(), (dir / "d").string(), (dir / "d/pipe").string()});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const auto count = [&](const std::filesystem::path& path) {
            const std::string notice = "notice: Skipped special file: " + path.string() + "\n";
            size_t found = 0;
            for (size_t at = result.err.find(notice); at != std::string::npos;
                 at = result.err.find(notice, at + 1))
                ++found;
            return found;
        };
        EXPECT_EQ(count(dir / "d/pipe"), 2u) << "in the folder and as a source of its own:\n" << result.err;
        EXPECT_EQ(count(dir / "d/socket"), 1u) << result.err;
        EXPECT_EQ(ArchivePaths(dir / name), (std::vector<std::wstring>{L"d", L"d/file.txt"}));
    }
    EXPECT_EQ(FolderListing(dir.Path()), (std::vector<std::string>{"d", "out.7z", "out.zip"}));
}

class ChangingSourceTest : public ::testing::Test {
protected:
    // Adds the folder "more" to `archive` while `change` alters it; the update must fail with
    // `message` and leave the archive and its folder as they were.
    void ExpectAddFails(const std::filesystem::path& archive, const std::wstring& message) {
        const std::string original = ReadFile(archive);
        const auto listing = FolderListing(archive.parent_path());
        std::unique_ptr<ArchiveSession> session;
        ASSERT_TRUE(LoadedEngine().Open(archive, session, L"").Ok());
        CompressionOptions options;
        options.format = session->UpdateFormat();
        session.reset();
        const ArchiveError error =
            LoadedEngine().Add(archive, {sources / "more"}, options, CancellationToken(), callbacks);
        EXPECT_EQ(error.code, ArchiveErrorCode::IoError) << Describe(error);
        EXPECT_EQ(error.message, message);
        EXPECT_TRUE(ReadFile(archive) == original) << "the old archive is unchanged";
        EXPECT_EQ(FolderListing(archive.parent_path()), listing) << "no temporary file remains";
    }

    TempDir dir;
    TempDir sources;
    TaskCallbacks callbacks;
};

// Regression: a source that shrank or grew after it was chosen was stored cut short (or with a
// size that did not match its data) and the update reported success. The change comes when the
// library asks for the file; changes in the middle of a read are the stream's own test.
TEST_F(ChangingSourceTest, ASourceWhoseSizeChangesFailsTheUpdate) {
    const auto changed = sources / "more/b.txt";
    const struct {
        const char* name;
        std::string content;
    } rows[] = {
        {"grown", "b, and now longer"},
        {"shrunk", "b"},
        {"emptied", ""},
    };
    for (const char* format : {"old.7z", "old.zip", "old.tar"}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(format) + ", " + row.name);
            WriteFile(dir / "old/keep.txt", "keep");
            std::filesystem::remove(dir / format);
            Make7zz(dir / "old", std::string("../") + format, {"keep.txt"});
            WriteFile(sources / "more/a.bin", RandomBytes(100000, 3));
            WriteFile(changed, "b as scanned");
            callbacks.onProgress = [&](const TaskProgress& progress) {
                if (progress.currentItem == L"more/b.txt") WriteFile(changed, row.content);
            };
            ExpectAddFails(dir / format,
                           L"Source changed while it was read: " + Platform::WideFromPath(changed));
        }
    }
}

// A file that the scan saw and that was replaced by a named pipe before it was read fails the
// update at once instead of waiting for a writer.
TEST_F(ChangingSourceTest, ASourceReplacedByAPipeIsNotWaitedFor) {
    WriteFile(sources / "more/a.txt", "a");
    WriteFile(sources / "more/b.txt", "b");
    WriteFile(dir / "old/keep.txt", "keep");
    Make7zz(dir / "old", "../old.7z", {"keep.txt"});
    const auto pipe = sources / "more/b.txt";
    std::thread writer;
    callbacks.onProgress = [&](const TaskProgress& progress) {
        if (progress.currentItem != L"more/a.txt" || writer.joinable()) return;
        std::filesystem::remove(pipe);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        // Should the update open the pipe after all, this writer lets it go on (and fail the test).
        writer = std::thread([&] {
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        });
    };
    ExpectAddFails(dir / "old.7z", L"Cannot open source: " + Platform::WideFromPath(pipe));
    ASSERT_TRUE(writer.joinable());
    const int release = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (release >= 0) ::close(release);
}

}  // namespace
