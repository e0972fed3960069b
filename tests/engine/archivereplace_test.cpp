// What an archive keeps when add or delete replaces it, and what a run sweeps up from earlier runs.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "engine/archiveupdater.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

// Uses lstat, so for a symlink it reports the link's own mode and owner rather than the target's.
// A failed call records a test failure but still returns the zeroed struct.
struct stat Status(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// The process ID of a process that has ended and been waited for.
pid_t EndedProcessId() {
    // The child exits at once and waitpid reaps it, so the returned ID names no running process
    // unless the system hands it out again. A temporary name built from it therefore looks like a
    // leftover of a run that has ended.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// Each test gets two fresh temporary folders: dir holds src and the archives built from it, and
// extra holds the one file that Add appends.
class ArchiveReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir / "src/a.txt", "a");
        WriteFile(dir / "src/b.txt", "b");
        WriteFile(extra / "new.txt", "new");
    }
    std::filesystem::path MakeArchive(const std::string& name) {
        // Make7zz runs inside src and writes to "../name", so the archive lands in dir beside src
        // and holds a.txt and b.txt.
        Make7zz(dir / "src", "../" + name, {"a.txt", "b.txt"});
        return dir / name;
    }
    ArchiveError Add(const std::filesystem::path& archive) {
        CompressionOptions options;
        options.format = ArchiveFormat::SevenZip;
        // Appends new.txt, so a successful Add takes an archive from 2 items to 3.
        return LoadedEngine().Add(archive, {extra / "new.txt"}, options, token, callbacks);
    }
    ArchiveError DeleteFirst(const std::filesystem::path& archive) {
        // Removes item index 0 with an empty password. After Add this takes the count from 3 back
        // to 2, which the mode test checks.
        return LoadedEngine().Delete(archive, {0}, L"", token, callbacks);
    }
    size_t ItemCount(const std::filesystem::path& archive) {
        std::unique_ptr<ArchiveSession> session;
        const ArchiveError error = LoadedEngine().Open(archive, session, L"");
        EXPECT_TRUE(error.Ok()) << Describe(error);
        // When Open fails and leaves no session, the count is 0 after the failure has been
        // recorded.
        return session ? session->items.size() : 0;
    }

    TempDir dir;
    TempDir extra;  // sources, outside the archive's folder
    CancellationToken token;
    TaskCallbacks callbacks;
};

// Fault: a 0600 archive became 0644 after add, and a 0444 one was rewritten as 0644.
TEST_F(ArchiveReplaceTest, AddAndDeleteKeepThePermissionBits) {
    // A fixed mask makes the results independent of the runner. Under 022 a newly created file
    // could not come out as 0600 or 0444, so those modes after add and delete must have been
    // carried over from the replaced archive.
    const ::mode_t oldMask = ::umask(022);
    for (const ::mode_t mode : {0600, 0444, 0640, 0755}) {
        SCOPED_TRACE(mode);
        const auto archive = MakeArchive("m" + std::to_string(mode) + ".7z");
        std::filesystem::permissions(archive, std::filesystem::perms(mode));
        ASSERT_TRUE(Add(archive).Ok());
        // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        EXPECT_EQ(Status(archive).st_mode & 07777, mode) << "after add";
        ASSERT_TRUE(DeleteFirst(archive).Ok());
        EXPECT_EQ(Status(archive).st_mode & 07777, mode) << "after delete";
        EXPECT_EQ(ItemCount(archive), 2u);
    }
    ::umask(oldMask);
}

// Fault: when root added to another user's archive, the archive became root's.
TEST_F(ArchiveReplaceTest, TheOwnerAndGroupStayWhereTheProcessMaySetThem) {
    // Only root may give a file to another user, so the replaced archive can keep the old uid and
    // gid only when the test runs as root.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can keep another user's ownership";
    const auto archive = MakeArchive("owned.7z");
    ASSERT_EQ(::chown(archive.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(Add(archive).Ok());
    EXPECT_EQ(Status(archive).st_uid, 65534u);
    EXPECT_EQ(Status(archive).st_gid, 65534u);
}

// Fault: adding through link.7z replaced the link with a plain file and left the real archive
// unchanged.
TEST_F(ArchiveReplaceTest, UpdatingThroughALinkReplacesTheRealArchive) {
    const auto real = MakeArchive("real.7z");
    std::filesystem::create_directories(dir / "links");
    std::filesystem::create_symlink("../real.7z", dir / "links/link.7z");
    // chain.7z leads to link.7z, which leads to ../real.7z. Both targets are relative to the links
    // folder, so the update has to follow two links to reach the real archive.
    std::filesystem::create_symlink("link.7z", dir / "links/chain.7z");
    ASSERT_TRUE(Add(dir / "links/chain.7z").Ok());
    EXPECT_EQ(ItemCount(real), 3u) << "the real archive got the new item";
    ASSERT_TRUE(DeleteFirst(dir / "links/link.7z").Ok());
    EXPECT_EQ(ItemCount(real), 2u);
    // After add and delete both links still exist with their original targets, so the engine
    // replaced the target and not the link.
    EXPECT_EQ(std::filesystem::read_symlink(dir / "links/link.7z"), "../real.7z");
    EXPECT_EQ(std::filesystem::read_symlink(dir / "links/chain.7z"), "link.7z");
    EXPECT_EQ(PelkTest::FolderListing(dir / "links"), (std::vector<std::string>{"chain.7z", "link.7z"}));
    EXPECT_EQ(PelkTest::FolderListing(dir.Path()), (std::vector<std::string>{"links", "real.7z", "src"}))
        << "no temporary file beside the real archive";

    // The relative target "made.7z" resolves inside the links folder and does not exist yet.
    std::filesystem::create_symlink("made.7z", dir / "links/dangling.7z");
    CompressionOptions options;
    options.format = ArchiveFormat::SevenZip;
    ASSERT_TRUE(LoadedEngine()
                    .Create(dir / "links/dangling.7z", {extra / "new.txt"}, options, token, callbacks)
                    .Ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "links/dangling.7z"));
    EXPECT_EQ(ItemCount(dir / "links/made.7z"), 1u) << "creating through a dangling link makes its target";
}

// Fault: temporary archives of interrupted runs stayed for ever, since a run removed only those
// of its own process ID.
TEST_F(ArchiveReplaceTest, LeftoversOfEndedRunsAreRemovedAndLiveOnesKept) {
    const auto archive = MakeArchive("old.7z");
    // Leftover names are the archive name, ".pelktmp." and a process ID, optionally followed by
    // further suffixes, as the swept list shows.
    const std::string ended = "old.7z.pelktmp." + std::to_string(EndedProcessId());
    // The parent of the test process is running, so a temporary with its ID belongs to a live run
    // and must survive.
    const std::string live = "old.7z.pelktmp." + std::to_string(::getppid());
    // The current process's own temporary name. The swept list shows that a suffixed file left
    // under this name is removed as well.
    const std::string own = TemporaryArchivePath(archive).filename();
    const std::vector<std::string> swept = {ended, ended + ".001", ended + ".002.tmp",
                                            ended + ".003.1A2B3C4D.tmp", own + ".001.tmp"};
    const std::vector<std::string> kept = {live,
                                           live + ".001",
                                           "old.7z.pelktmp.1",
                                           "old.7z.pelktmp.x1",
                                           "old.7z.pelktmp.",
                                           "other.7z.pelktmp.1"};
    for (const auto& name : swept)
        WriteFile(dir / name, "left behind");
    for (const auto& name : kept)
        WriteFile(dir / name, "not ours to remove");
    // A folder named like an ended run's leftover is created to show that the sweep touches only
    // files.
    std::filesystem::create_directories(dir / (ended + ".9"));
    ASSERT_TRUE(Add(archive).Ok());
    for (const auto& name : swept)
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    for (const auto& name : kept)
        EXPECT_EQ(ReadFile(dir / name), "not ours to remove") << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir / (ended + ".9"))) << "folders are never removed";
}

}  // namespace
