// What extraction leaves on disk: nothing outside the destination through links that already exist
// in it, nothing of an item that failed, names with colons as they are, and restored modes.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <functional>

#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "platform/text/utf.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;
namespace fs = std::filesystem;

// The umask can only be read by setting it, so this sets 022, puts the previous mask back and
// returns it.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Uses lstat, so a link reports its own bits. The mask 07777 keeps permission, setuid, setgid and
// sticky bits.
unsigned Permissions(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

time_t ModifiedSeconds(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mtim.tv_sec;
}

void SetModifiedSeconds(const fs::path& path, time_t seconds) {
    // UTIME_OMIT leaves the access time as it is, and AT_SYMLINK_NOFOLLOW stamps a link itself
    // rather than its target.
    const std::array<timespec, 2> times{{{0, UTIME_OMIT}, {seconds, 0}}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times.data(), AT_SYMLINK_NOFOLLOW), 0);
}

// Every entry below `root` (links and folders included), as relative paths.
std::vector<std::string> Entries(const fs::path& root) {
    // The directory iterator does not follow folder links by default, so a linked folder counts as
    // one entry. Sorting makes listings comparable.
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names.push_back(fs::relative(entry.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
}

class ExtractOutputTest : public ::testing::Test {
protected:
    void OpenOrFail(const fs::path& path, const std::wstring& password = L"") {
        const ArchiveError error = LoadedEngine().Open(path, session, password);
        ASSERT_TRUE(error.Ok()) << Describe(error);
    }
    // Unlike the extract tests, the default here is Overwrite, and every item is always extracted.
    ArchiveError ExtractTo(const fs::path& destination, OverwriteMode mode = OverwriteMode::Overwrite,
                           const std::wstring& password = L"") {
        ExtractOptions options;
        options.destination = destination;
        options.overwriteMode = mode;
        options.password = password;
        return LoadedEngine().Extract(session.get(), {}, options, token, callbacks);
    }

    TempDir dir;
    fs::path out = dir / "out";
    std::unique_ptr<ArchiveSession> session;
    CancellationToken token;
    TaskCallbacks callbacks;
};

// Links already in a destination (which a downloads folder may hold) were followed: overwriting
// through a file link changed an outside file, a dangling link created one, a linked folder
// received a file even with skip, a hard link had its shared data overwritten.
TEST_F(ExtractOutputTest, LinksInTheDestinationAreNeverFollowed) {
    WriteFile(dir / "src/a.txt", "new a");
    WriteFile(dir / "src/sub/b.txt", "new b");
    Make7zz(dir / "src", "../file.7z", {"a.txt"});
    Make7zz(dir / "src", "../nested.7z", {"sub/b.txt"});  // the file item only, no folder item

    using Setup = std::function<void(const fs::path& dest, const fs::path& outside)>;
    const struct {
        const char* name;
        const char* archive;
        Setup setup;
        bool blocked;  // a link where a folder is expected stops the extraction as an unsafe path
    } destinations[] = {
        {"file symlink to an outside file", "file.7z",
         [](const fs::path& dest, const fs::path& outside) {
             // dest/a.txt is a link to the outside file, so writing through it would change
             // secret.txt.
             fs::create_symlink(outside / "secret.txt", dest / "a.txt");
         },
         false},
        {"dangling symlink pointing outside", "file.7z",
         [](const fs::path& dest, const fs::path& outside) {
             fs::create_symlink(outside / "created.txt", dest / "a.txt");
         },
         false},
        {"symlinked folder pointing outside", "nested.7z",
         [](const fs::path& dest, const fs::path& outside) {
             // dest/sub leads outside, so sub/b.txt would otherwise be written as outside/b.txt.
             fs::create_directory_symlink(outside, dest / "sub");
         },
         true},
        {"hard link to an outside file", "file.7z",
         [](const fs::path& dest, const fs::path& outside) {
             // The hard link shares data with secret.txt, so writing into the existing file would
             // alter the outside copy.
             fs::create_hard_link(outside / "secret.txt", dest / "a.txt");
         },
         false},
        {"read-only existing file", "file.7z",
         [](const fs::path& dest, const fs::path&) {
             WriteFile(dest / "a.txt", "old a");
             // The read-only file has no link; it checks that the mode of an existing entry does
             // not block or survive replacement.
             fs::permissions(dest / "a.txt", fs::perms(0444));
         },
         false},
    };
    const struct {
        const char* name;
        OverwriteMode mode;
    } modes[] = {{"overwrite", OverwriteMode::Overwrite},
                 {"skip", OverwriteMode::Skip},
                 {"rename", OverwriteMode::Rename},
                 {"ask, answered overwrite", OverwriteMode::Ask}};

    for (const auto& destination : destinations) {
        for (const auto& mode : modes) {
            SCOPED_TRACE(std::string(destination.name) + ", " + mode.name);
            // A fresh place for each combination, so every setup starts from an empty dest and the
            // same outside file.
            TempDir place;
            const fs::path dest = place / "dest", outside = place / "outside";
            WriteFile(outside / "secret.txt", "outside data");
            // The 0640 mode is checked after extraction, so a chmod through a link would also
            // show.
            fs::permissions(outside / "secret.txt", fs::perms(0640));
            fs::create_directories(dest);
            destination.setup(dest, outside);
            // symlink_status records the entry itself, so the skip and rename checks can compare
            // its type and mode, not its target's.
            const auto before = fs::symlink_status(dest / "a.txt");
            // exists follows links, so for the dangling link it is false and readBefore stays
            // empty.
            const std::string readBefore = fs::exists(dest / "a.txt") ? ReadFile(dest / "a.txt") : "";

            int asked = 0;
            callbacks.onOverwrite = [&](const fs::path&) {
                ++asked;
                return OverwriteDecision::Overwrite;
            };
            OpenOrFail(dir / destination.archive);
            const ArchiveError error = ExtractTo(dest, mode.mode);

            // The outside folder must keep its content, mode and single entry whatever the setup
            // and mode.
            EXPECT_EQ(ReadFile(outside / "secret.txt"), "outside data");
            EXPECT_EQ(Permissions(outside / "secret.txt"), 0640u);
            EXPECT_EQ(Entries(outside), std::vector<std::string>{"secret.txt"});
            for (const auto& name : Entries(dest))
                EXPECT_EQ(name.find(".pelkpart"), std::string::npos) << "temporary left: " << name;
            if (destination.blocked) {
                EXPECT_EQ(error.code, ArchiveErrorCode::UnsafePath) << Describe(error);
                // systemCode 0 shows the stop comes from the engine's own path check, not from a
                // failed system call.
                EXPECT_EQ(error.systemCode, 0);
                EXPECT_EQ(error.message, L"Blocked unsafe archive path: sub/b.txt");
                EXPECT_TRUE(fs::is_symlink(dest / "sub"));
                continue;
            }
            ASSERT_TRUE(error.Ok()) << Describe(error);
            // Overwrite and an Ask answered with Overwrite replace the entry. Skip and Rename keep
            // it as it was.
            const bool replaced = mode.mode == OverwriteMode::Overwrite || mode.mode == OverwriteMode::Ask;
            // Only Ask reaches the callback, and only once, because dest holds just one
            // conflicting name.
            EXPECT_EQ(asked, mode.mode == OverwriteMode::Ask ? 1 : 0);
            if (replaced) {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dest / "a.txt")));
                EXPECT_EQ(ReadFile(dest / "a.txt"), "new a");
                // A link count of 1 means the new a.txt is a separate file, even where the old
                // entry shared its data with secret.txt.
                EXPECT_EQ(fs::hard_link_count(dest / "a.txt"), 1u);
            } else {
                // In skip and rename modes the old entry keeps its type and mode, and its content
                // wherever it can be read.
                const auto after = fs::symlink_status(dest / "a.txt");
                EXPECT_EQ(after.type(), before.type());
                EXPECT_EQ(after.permissions(), before.permissions());
                if (fs::exists(dest / "a.txt")) {
                    EXPECT_EQ(ReadFile(dest / "a.txt"), readBefore);
                }
            }
            // Rename writes the archive's data as a regular file named "a (1).txt", never through
            // the existing link.
            if (mode.mode == OverwriteMode::Rename) {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dest / "a (1).txt")));
                EXPECT_EQ(ReadFile(dest / "a (1).txt"), "new a");
            }
        }
    }
}

// A folder of the destination where the archive has a file, and a file where it needs a folder.
TEST_F(ExtractOutputTest, AFileWhereAFolderIsNeededStopsAsAnUnsafePath) {
    WriteFile(dir / "src/sub/b.txt", "b");
    // The archive holds the folder sub with b.txt in it, while out/sub is already a plain file.
    Make7zz(dir / "src", "../nested.7z", {"sub"});
    OpenOrFail(dir / "nested.7z");
    WriteFile(out / "sub", "a file");
    const ArchiveError error = ExtractTo(out);
    EXPECT_EQ(error.code, ArchiveErrorCode::UnsafePath) << Describe(error);
    EXPECT_EQ(ReadFile(out / "sub"), "a file");
}

// A wrong password with overwrite emptied the existing file, and without a password encrypted items
// left 0-byte files behind; damaged items left their partial data.
TEST_F(ExtractOutputTest, AFailedItemLeavesNothingOfItself) {
    WriteFile(dir / "src/a.txt", std::string(5000, 'a'));
    WriteFile(dir / "src/b.txt", std::string(5000, 'b'));
    Make7zz(dir / "src", "../aes.zip", {"a.txt", "b.txt"}, {"-pGood", "-mem=AES256"});
    Make7zz(dir / "src", "../aes.7z", {"a.txt", "b.txt"}, {"-pGood"});
    Make7zz(dir / "src", "../stored.zip", {"a.txt", "b.txt"}, {"-mx0"});
    {
        std::string bytes = ReadFile(dir / "stored.zip");
        // Stored entries keep each run of 5000 letters verbatim. One bit is flipped 50 bytes into
        // the first 100-letter run of a's and of b's, so both items fail their CRC.
        bytes[bytes.find(std::string(100, 'a')) + 50] ^= 1;
        bytes[bytes.find(std::string(100, 'b')) + 50] ^= 1;
        WriteFile(dir / "crc.zip", bytes);
    }
    const struct {
        const char* name;
        const char* archive;
        std::wstring password;
        ArchiveErrorCode code;
    } rows[] = {
        {"zip AES, wrong password", "aes.zip", L"Bad", ArchiveErrorCode::WrongPassword},
        {"zip AES, no password", "aes.zip", L"", ArchiveErrorCode::WrongPassword},
        {"7z AES, wrong password", "aes.7z", L"Bad", ArchiveErrorCode::WrongPassword},
        {"7z AES, no password", "aes.7z", L"", ArchiveErrorCode::WrongPassword},
        {"CRC errors", "crc.zip", L"", ArchiveErrorCode::DataError},
    };
    // Each row starts from an existing 0600 a.txt holding "old" in a fresh folder, with Overwrite
    // mode.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OpenOrFail(dir / row.archive, row.password);
        TempDir place;
        WriteFile(place / "a.txt", "old");
        fs::permissions(place / "a.txt", fs::perms(0600));
        const ArchiveError error = ExtractTo(place.Path(), OverwriteMode::Overwrite, row.password);
        EXPECT_EQ(error.code, row.code) << Describe(error);
        EXPECT_EQ(ReadFile(place / "a.txt"), "old") << "the existing file is untouched";
        EXPECT_EQ(Permissions(place / "a.txt"), 0600u);
        // b.txt did not exist beforehand, and since it fails too, the listing must still be a.txt
        // alone.
        EXPECT_EQ(Entries(place.Path()), std::vector<std::string>{"a.txt"}) << "no new file, no temporary";
    }
}

// Cancelling in the middle of a big item left a partial file (and, over an existing one, its
// truncated remains).
TEST_F(ExtractOutputTest, CancelInTheMiddleOfAnItemLeavesNothingOfIt) {
    // 6 << 20 is 6 MiB of random data, large enough for progress reports inside the item.
    WriteFile(dir / "src/big.bin", RandomBytes(6 << 20, 3));
    // Compressed, so that the library reports progress while it decodes the item (a stored item is
    // copied whole before the first report).
    Make7zz(dir / "src", "../big.7z", {"big.bin"}, {"-mx1"});
    OpenOrFail(dir / "big.7z");
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "as a new file");
        TempDir place;
        if (existing) WriteFile(place / "big.bin", "old");
        token = CancellationToken();
        bool midway = false;
        callbacks.onProgress = [&](const TaskProgress& progress) {
            // Cancels at the first report strictly between 0 and the total, so the item is partly
            // decoded when cancellation takes effect.
            if (progress.completedBytes > 0 && progress.completedBytes < progress.totalBytes) {
                midway = true;
                token.Cancel();
            }
        };
        const ArchiveError error = ExtractTo(place.Path());
        ASSERT_TRUE(midway) << "the library reported no progress inside the item";
        EXPECT_EQ(error.code, ArchiveErrorCode::Cancelled) << Describe(error);
        // A new file leaves an empty folder, and an existing one leaves only itself with "old".
        EXPECT_EQ(Entries(place.Path()),
                  existing ? std::vector<std::string>{"big.bin"} : std::vector<std::string>{});
        if (existing) {
            EXPECT_EQ(ReadFile(place / "big.bin"), "old");
        }
    }
}

// A write that fails (here at the file-size limit) is our own input/output failure: code 12, and the
// item is not kept.
TEST_F(ExtractOutputTest, AFailedWriteIsAnIoErrorAndLeavesNothing) {
    // 3 << 20 is 3 MiB, stored by -mx0, which is more than the 1 << 20 (1 MiB) limit set below.
    WriteFile(dir / "src/big.bin", RandomBytes(3 << 20, 4));
    Make7zz(dir / "src", "../big.7z", {"big.bin"}, {"-mx0"});
    OpenOrFail(dir / "big.7z");
    WriteFile(out / "big.bin", "old");
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Past RLIMIT_FSIZE the process would get SIGXFSZ, which kills it by default. Ignoring the
    // signal makes the write fail instead.
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    limited.rlim_cur = 1 << 20;
    // Only the soft limit is lowered, so the previous limit can be put back afterwards.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const ArchiveError error = ExtractTo(out);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(error.code, ArchiveErrorCode::IoError) << Describe(error);
    EXPECT_EQ(ReadFile(out / "big.bin"), "old");
    EXPECT_EQ(Entries(out), std::vector<std::string>{"big.bin"});
}

// Names with ":" were refused (code 10), so archives the engine made itself from such files could
// not be extracted.
TEST_F(ExtractOutputTest, NamesWithColonsExtractAsTheyAre) {
    // Colons appear alone and in pairs, inside a top-level file and inside a file in a subfolder.
    WriteFile(dir / "src/12:30 notes.txt", "notes");
    WriteFile(dir / "src/man/Foo::Bar.3pm", "manual");
    for (const char* archive : {"colons.7z", "colons.zip", "colons.tar"}) {
        SCOPED_TRACE(archive);
        Make7zz(dir / "src", std::string("../") + archive, {"12:30 notes.txt", "man"});
        OpenOrFail(dir / archive);
        const auto destination = dir / (std::string("out-") + archive);
        const ArchiveError error = ExtractTo(destination);
        ASSERT_TRUE(error.Ok()) << Describe(error);
        EXPECT_EQ(FileTree(destination), FileTree(dir / "src"));
    }
}

// Formats without Windows attributes lost executable bits (a 0755 configure from tar came out 0644),
// and folders got their modes before their contents were written (0750 came back 0755).
TEST_F(ExtractOutputTest, ModesComeBackMaskedByTheUmaskAndFoldersLast) {
    // Expected modes are the stored ones masked by this umask. Under 022, 0755 stays 0755; under
    // 027 it would become 0750.
    const mode_t mask = CurrentUmask();
    WriteFile(dir / "src/configure", "#!/bin/sh\n");
    fs::permissions(dir / "src/configure", fs::perms(0755));
    WriteFile(dir / "src/private/notes.txt", "notes");
    fs::permissions(dir / "src/private", fs::perms(0750));
    WriteFile(dir / "src/readonly/locked.txt", "locked");
    fs::permissions(dir / "src/readonly/locked.txt", fs::perms(0444));
    // The folder is made read-only only after locked.txt exists inside it. Extraction has to write
    // locked.txt before giving readonly its 0555 mode.
    fs::permissions(dir / "src/readonly", fs::perms(0555));
    // The folder's time is set last, after its file was written, so the archive stores this exact
    // time.
    SetModifiedSeconds(dir / "src/private", 1000000000);
    // The system tar builds the tar archive, and Make7zz builds the 7z and zip archives from the
    // same three entries.
    RunOrFail({"tar", "cf", "../modes.tar", "configure", "private", "readonly"}, dir / "src");
    Make7zz(dir / "src", "../modes.7z", {"configure", "private", "readonly"});
    Make7zz(dir / "src", "../modes.zip", {"configure", "private", "readonly"});
    for (const char* archive : {"modes.tar", "modes.7z", "modes.zip"}) {
        SCOPED_TRACE(archive);
        OpenOrFail(dir / archive);
        const auto destination = dir / (std::string("out-") + archive);
        const ArchiveError error = ExtractTo(destination);
        ASSERT_TRUE(error.Ok()) << Describe(error);
        EXPECT_EQ(Permissions(destination / "configure"), 0755u & ~mask);
        EXPECT_EQ(Permissions(destination / "private"), 0750u & ~mask);
        EXPECT_EQ(Permissions(destination / "readonly"), 0555u & ~mask);
        EXPECT_EQ(Permissions(destination / "readonly/locked.txt"), 0444u & ~mask);
        EXPECT_EQ(ReadFile(destination / "readonly/locked.txt"), "locked");
        EXPECT_EQ(ModifiedSeconds(destination / "private"), 1000000000) << "set after its file was written";
    }
}

TEST_F(ExtractOutputTest, TheUmaskOfTheExtractingProcessApplies) {
    WriteFile(dir / "src/configure", "#!/bin/sh\n");
    fs::permissions(dir / "src/configure", fs::perms(0755));
    WriteFile(dir / "src/data.txt", "data");
    fs::permissions(dir / "src/data.txt", fs::perms(0666));
    RunOrFail({"tar", "cf", "../modes.tar", "configure", "data.txt"}, dir / "src");
    const std::string pelkarc = (BinaryFolder() / "pelkarc").string();
    // sh sets umask 027 and then replaces itself with pelkarc. $0 is pelkarc, $1 the archive and
    // $2 the destination. So 0755 & ~027 gives 0750, and 0666 & ~027 gives 0640.
    RunOrFail({"sh", "-c", "umask 027 && exec \"$0\" extract \"$1\" \"$2\"", pelkarc,
               (dir / "modes.tar").string(), out.string()});
    EXPECT_EQ(Permissions(out / "configure"), 0750u);
    EXPECT_EQ(Permissions(out / "data.txt"), 0640u);
}

}  // namespace
