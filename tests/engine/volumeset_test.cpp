// Split archives as the engine writes them: how many volumes a set may have, and that a set is
// never updated into something else.
#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "engine/multioutstream.h"
#include "engine/volumelimit.h"
#include "platform/text/utf.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

// Every name in a folder with its content, for proving that nothing was written or left behind.
std::vector<std::pair<std::string, std::string>> Contents(const std::filesystem::path& folder) {
    // Lists only the folder's own entries, not those below it, and skips directories. A link to a
    // file is read through to its target's content, so a snapshot catches any write to a set
    // member reached by a link.
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_directory()) files.emplace_back(entry.path().filename(), ReadFile(entry.path()));
    }
    // Pairs sort by name first, so two snapshots compare equal whatever order the directory
    // iteration gave.
    std::sort(files.begin(), files.end());
    return files;
}

ProcessResult Pelkarc(std::vector<std::string> arguments) {
    // Puts the program's path in front as argv[0], so callers pass only the subcommand and its
    // arguments.
    arguments.insert(arguments.begin(), (BinaryFolder() / "pelkarc").string());
    return RunProcess(arguments);
}

TEST(VolumeLimit, CountsVolumesAsTheirNamesAllow) {
    // VolumesNeeded is bytes divided by volume size, rounded up and at least one: 1999/2 gives
    // 1000 and 0 bytes give 1. A volume size of 0 counts as a single volume. The rows put the
    // limit between 999, allowed, and 1000, refused; 2^40/2^30 gives 1024, which exceeds it. The
    // ~0ULL rows check that the count neither overflows nor wraps.
    const struct {
        std::uint64_t bytes;
        std::uint64_t volumeSize;
        std::uint64_t needed;
        bool exceeds;
    } rows[] = {
        {0, 1, 1, false},        {999, 1, 999, false},     {1000, 1, 1000, true},
        {1998, 2, 999, false},   {1999, 2, 1000, true},    {5000, 0, 1, false},
        {~0ULL, 1, ~0ULL, true}, {~0ULL, ~0ULL, 1, false}, {1ULL << 40, 1ULL << 30, 1024, true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(VolumesNeeded(row.bytes, row.volumeSize), row.needed) << row.bytes << "/" << row.volumeSize;
        EXPECT_EQ(ExceedsVolumeLimit(row.bytes, row.volumeSize), row.exceeds)
            << row.bytes << "/" << row.volumeSize;
    }
}

TEST(VolumeLimit, SourceBytesCountsFilesBelowFoldersButNoLinks) {
    TempDir dir;
    WriteFile(dir / "a/one.bin", std::string(100, 'x'));
    WriteFile(dir / "a/deep/two.bin", std::string(20, 'x'));
    WriteFile(dir / "three.bin", std::string(3, 'x'));
    std::filesystem::create_symlink(dir / "three.bin", dir / "a/link.bin");
    std::filesystem::create_directory_symlink(dir / "a", dir / "a/deep/loop");
    // 100 + 20 + 3 = 123. link.bin is not counted, the loop link back to "a" is not followed
    // (following it would recount "a" without end), and the missing path adds nothing rather than
    // failing.
    EXPECT_EQ(SourceBytes({dir / "a", dir / "three.bin", dir / "missing"}), 123u);
    EXPECT_EQ(SourceBytes({dir / "a/link.bin"}), 0u) << "a link named as a source is not followed either";
}

// Fault: a volume of 1000 or more writes a name no reader takes for part of the set.
TEST(VolumeLimit, TheVolumeWriterStopsAfterTheLastNumberedName) {
    TempDir dir;
    {
        // With a volume size of 1, each byte is a volume of its own. Writing kMaxVolumeCount bytes
        // fills exactly the last allowed volume, so one more byte would need the first name past
        // the limit.
        Com::ComPtr<CMultiOutStream> stream(new CMultiOutStream(dir.Path().wstring() + L"/out.", {1}));
        const std::string bytes(kMaxVolumeCount, 'x');
        UInt32 written = 0;
        ASSERT_EQ(stream->Write(bytes.data(), static_cast<UInt32>(bytes.size()), &written), S_OK);
        EXPECT_FALSE(stream->VolumeLimitReached());
        // The byte that needs volume 1000 is refused before its file is created, and the refusal
        // sets VolumeLimitReached.
        EXPECT_EQ(stream->Write("y", 1, &written), E_INVALIDARG);
        EXPECT_TRUE(stream->VolumeLimitReached());
        EXPECT_FALSE(std::filesystem::exists(dir / "out.1000.tmp"));
        // SetSize checks the limit as well and refuses a size whose last byte would fall past it.
        EXPECT_EQ(stream->SetSize(kMaxVolumeCount + 1), E_INVALIDARG);
    }
    // The stream is released at the closing brace without being finished, and that release must
    // delete every volume it wrote.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "an unfinished set is removed";
}

class VolumeSetTest : public ::testing::Test {
protected:
    CompressionOptions Options(ArchiveFormat format, std::uint64_t volumeSize) {
        CompressionOptions options;
        options.format = format;
        // Level 0 keeps the output close to the input size, so the volume counts below follow from
        // the byte counts.
        options.level = 0;
        options.volumeSize = volumeSize;
        return options;
    }

    TempDir dir;
    TempDir sources;  // outside the watched folder
    CancellationToken token;
    TaskCallbacks callbacks;
};

// Fault: `pelkarc create v.7z r.bin -v 1` returned 0, wrote volumes .001 to .9999, left thousands
// of temporary volumes and made a set that cannot be opened.
TEST_F(VolumeSetTest, AVolumeSizeThatNeedsTooManyVolumesIsRefusedBeforeWriting) {
    WriteFile(sources / "r.bin", RandomBytes(5000, 1));
    WriteFile(sources / "tiny.txt", "t");
    WriteFile(dir / "old/big.bin", RandomBytes(3000, 2));
    Make7zz(dir / "old", "../old.7z", {"big.bin"}, {"-mx0"});
    // Removing the source folder leaves old.7z alone in the snapshot that every refusal below is
    // compared against.
    std::filesystem::remove_all(dir / "old");
    const auto before = Contents(dir.Path());

    // 5000 bytes at one byte per volume need 5000 volumes, far past the limit, so nothing may be
    // written.
    const ArchiveError created = LoadedEngine().Create(dir / "v.7z", {sources / "r.bin"},
                                                       Options(ArchiveFormat::SevenZip, 1), token, callbacks);
    EXPECT_EQ(created.code, ArchiveErrorCode::InvalidArgument) << Describe(created);
    EXPECT_EQ(created.message, kTooManyVolumesMessage);
    // new.txt alone fits in one volume, but the rewritten archive also holds the roughly 3000
    // bytes of old.7z, which at 2 bytes per volume need about 1500 volumes.
    const ArchiveError added = LoadedEngine().Add(dir / "old.7z", {sources / "tiny.txt"},
                                                  Options(ArchiveFormat::SevenZip, 2), token, callbacks);
    EXPECT_EQ(added.code, ArchiveErrorCode::InvalidArgument)
        << "the old archive counts too: " << Describe(added);
    EXPECT_EQ(Contents(dir.Path()), before);

    // The command line must turn the same refusal into exit code 4 and leave the folder untouched.
    const auto line = Pelkarc({"create", (dir / "v.7z").string(), (sources / "r.bin").string(), "-v", "1"});
    EXPECT_EQ(line.exitCode, 4) << line.err;
    EXPECT_NE(line.err.find("error 4 0x00000000: Volume size too small"), std::string::npos) << line.err;
    EXPECT_EQ(Contents(dir.Path()), before);
    // 5000 / 100 = 50 volumes, well below the limit.
    EXPECT_TRUE(LoadedEngine()
                    .Create(dir / "v.7z", {sources / "r.bin"}, Options(ArchiveFormat::SevenZip, 100), token,
                            callbacks)
                    .Ok())
        << "50 volumes are fine";
}

// Fault: when the output outgrew the estimate, the writer went on past .999 and left its
// volumes behind.
TEST_F(VolumeSetTest, OutputThatOutgrowsTheEstimateFailsWithoutLeavingVolumes) {
    // 990 volumes pass the check made before writing, so only the writer's own limit can stop this
    // job once headers push the output past the last numbered name.
    WriteFile(sources / "r.bin", RandomBytes(990, 3));  // 990 volumes by estimate; headers add more
    const ArchiveError error = LoadedEngine().Create(dir / "v.7z", {sources / "r.bin"},
                                                     Options(ArchiveFormat::SevenZip, 1), token, callbacks);
    EXPECT_EQ(error.code, ArchiveErrorCode::InvalidArgument) << Describe(error);
    EXPECT_EQ(error.message, kTooManyVolumesMessage);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "no final or temporary volume remains";
}

// Fault: `pelkarc add s.zip.002 new.txt` replaced .002 with a whole archive and destroyed the
// set; through .001 a single archive was written and the old .002 and .003 stayed as stale parts.
TEST_F(VolumeSetTest, AddAndDeleteRefuseEveryMemberOfASet) {
    WriteFile(sources / "big.bin", RandomBytes(5000, 4));
    WriteFile(sources / "new.txt", "new");
    for (const auto format : {ArchiveFormat::Zip, ArchiveFormat::SevenZip}) {
        const std::string name = format == ArchiveFormat::Zip ? "s.zip" : "s.7z";
        SCOPED_TRACE(name);
        // 5000 random bytes stored without compression at 2000 per volume give three volumes; the
        // next line asserts that .003 exists.
        ASSERT_TRUE(LoadedEngine()
                        .Create(dir / name, {sources / "big.bin"}, Options(format, 2000), token, callbacks)
                        .Ok());
        ASSERT_TRUE(std::filesystem::exists(dir / (name + ".003")));
        // A relative link to the middle member checks that a set is also recognised through a
        // link.
        std::filesystem::create_symlink(name + ".002", dir / ("link-" + name));
        const auto before = Contents(dir.Path());
        // Each member, the link included, must be refused by both Add and Delete, and the snapshot
        // after the loop proves that none of them wrote anything.
        for (const std::string& member : {name + ".001", name + ".002", name + ".003", "link-" + name}) {
            SCOPED_TRACE(member);
            CompressionOptions options;
            options.format = format;
            const ArchiveError added =
                LoadedEngine().Add(dir / member, {sources / "new.txt"}, options, token, callbacks);
            EXPECT_EQ(added.code, ArchiveErrorCode::Unsupported) << Describe(added);
            EXPECT_EQ(added.message, L"Updating a volume set is not supported");
            const ArchiveError deleted = LoadedEngine().Delete(dir / member, {0}, L"", token, callbacks);
            EXPECT_EQ(deleted.code, ArchiveErrorCode::Unsupported) << Describe(deleted);
        }
        const auto line = Pelkarc({"add", (dir / (name + ".002")).string(), (sources / "new.txt").string()});
        // The command line reports this refusal as exit code 3 with the engine's message.
        EXPECT_EQ(line.exitCode, 3) << line.err;
        EXPECT_NE(line.err.find("error 3 0x00000000: Updating a volume set is not supported"),
                  std::string::npos)
            << line.err;
        EXPECT_EQ(Contents(dir.Path()), before) << "the set is unchanged";
    }
}

}  // namespace
