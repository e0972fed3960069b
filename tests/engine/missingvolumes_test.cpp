// A numbered volume set with volumes missing failed to open as "not an archive" (or opened a part
// of it): the missing volumes are named, from .001 up, with what the archive says of its end.
#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "engine/missingvolumes.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

// The volume sets are built once per suite and shared. Each test copies the volumes it needs into
// its own dir, so removing volumes never touches the shared sets.
class MissingVolumesTest : public ::testing::Test {
protected:
    // set.7z and set.zip of four volumes each, and run.7z of eleven, as the peer cuts them.
    static void SetUpTestSuite() {
        // The shared folder lives on the heap so it outlives single tests; TearDownTestSuite
        // deletes it and resets the pointer.
        sets = new TempDir;
        WriteFile(*sets / "big.bin", RandomBytes(5000, 3));
        // The 5000 random bytes are stored with -mx0. At 1500 bytes per volume this gives four
        // volumes, and at 500 bytes it gives eleven, as the assertions below pin.
        Make7zz(sets->Path(), "set.7z", {"big.bin"}, {"-v1500b", "-mx0"});
        Make7zz(sets->Path(), "set.zip", {"big.bin"}, {"-v1500b", "-mx0", "-tzip"});
        Make7zz(sets->Path(), "run.7z", {"big.bin"}, {"-v500b", "-mx0"});
    }
    static void TearDownTestSuite() {
        delete sets;
        sets = nullptr;
    }
    // A copy of the set `base` without the volumes numbered in `removed`.
    std::filesystem::path CopyWithout(const std::string& base, const std::vector<int>& removed) {
        const auto folder = dir / base;
        std::filesystem::create_directories(folder);
        // Walks the suffixes from .001 upward and stops at the first one absent from the shared
        // sets, copying every volume whose number is not in removed.
        for (int number = 1; number < 100; ++number) {
            char suffix[8];
            // ".%03d" turns 2 into ".002"; numbers below 100 fit the 8-byte buffer.
            std::snprintf(suffix, sizeof suffix, ".%03d", number);
            const auto name = base + suffix;
            if (!std::filesystem::exists(*sets / name)) break;
            if (std::find(removed.begin(), removed.end(), number) == removed.end())
                std::filesystem::copy_file(*sets / name, folder / name);
        }
        return folder;
    }

    static TempDir* sets;
    TempDir dir;
    std::unique_ptr<ArchiveSession> session;
};

TempDir* MissingVolumesTest::sets = nullptr;

TEST_F(MissingVolumesTest, OpeningNamesWhatIsMissing) {
    // These assertions fix the volume counts that the expected messages quote.
    ASSERT_TRUE(std::filesystem::exists(*sets / "set.7z.004") &&
                !std::filesystem::exists(*sets / "set.7z.005"));
    ASSERT_TRUE(std::filesystem::exists(*sets / "set.zip.004") &&
                !std::filesystem::exists(*sets / "set.zip.005"));
    ASSERT_TRUE(std::filesystem::exists(*sets / "run.7z.011") &&
                !std::filesystem::exists(*sets / "run.7z.012"));
    // Consecutive missing numbers collapse into an en-dash range: run.7z missing 3, 4, 5, 6 and 11
    // reads "run.7z.003–run.7z.006, run.7z.011". The 7z rows quote the set's size in most cases,
    // and a zip set missing its end says "and any after it". When the first volume is gone,
    // opening .003 yields the name and no count.
    const struct {
        const char* name;
        std::string base;
        std::vector<int> removed;
        const char* opened;  // the member opened
        std::wstring message;
    } rows[] = {
        {"a gap in a 7z set",
         "set.7z",
         {2},
         "set.7z.001",
         L"Missing volume: set.7z.002 (the set has 4 volumes)"},
        {"the last 7z volume",
         "set.7z",
         {4},
         "set.7z.002",
         L"Missing volume: set.7z.004 (the set has 4 volumes)"},
        {"two 7z volumes",
         "set.7z",
         {2, 4},
         "set.7z.001",
         L"Missing volumes: set.7z.002, set.7z.004 (the set has 4 volumes)"},
        {"the first volume", "set.7z", {1}, "set.7z.003", L"Missing volume: set.7z.001"},
        {"a run of volumes",
         "run.7z",
         {3, 4, 5, 6, 11},
         "run.7z.001",
         L"Missing volumes: run.7z.003\u2013run.7z.006, run.7z.011 (the set has 11 volumes)"},
        {"a gap in a zip set", "set.zip", {3}, "set.zip.001", L"Missing volume: set.zip.003"},
        {"the last zip volume",
         "set.zip",
         {4},
         "set.zip.001",
         L"Missing volume: set.zip.004 and any after it"},
        {"the last two zip volumes",
         "set.zip",
         {3, 4},
         "set.zip.002",
         L"Missing volume: set.zip.003 and any after it"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto folder = CopyWithout(row.base, row.removed);
        // The member opened is any surviving volume; with .001 removed, opening .003 must still
        // name .001.
        const ArchiveError error = LoadedEngine().Open(folder / row.opened, session, L"");
        // A missing volume is reported as NotFound with system code 2 and leaves no session open.
        EXPECT_EQ(error.code, ArchiveErrorCode::NotFound) << Describe(error);
        EXPECT_EQ(error.systemCode, 2);
        EXPECT_EQ(error.message, row.message);
        EXPECT_FALSE(session);
        // CopyWithout reuses dir/base for every row with the same base, so the copy is removed
        // before the next row.
        std::filesystem::remove_all(folder);
    }
}

// A whole set opens as before, also with a stray later number beside it.
TEST_F(MissingVolumesTest, AWholeSetStillOpens) {
    for (const std::string base : {"set.7z", "set.zip"}) {
        SCOPED_TRACE(base);
        // The stray .009 sits after the set's last volume with .005 to .008 absent. It must
        // neither break the open nor make FindMissingVolumes report those absent numbers.
        const auto folder = CopyWithout(base, {});
        WriteFile(folder / (base + ".009"), "stray");
        const ArchiveError error = LoadedEngine().Open(folder / (base + ".001"), session, L"");
        EXPECT_TRUE(error.Ok()) << Describe(error);
        EXPECT_TRUE(FindMissingVolumes(folder / (base + ".001")).names.empty())
            << "volumes the archive does not reach are none of its own";
    }
}

// Each row is written by MissingVolumesError and read back by ReadMissingVolumes, checking that
// names, count and the end flag survive the text. The row whose name contains ", " checks that the
// separator does not split a name, and its first three names come back as one range.
TEST(MissingVolumesMessage, ReadsBackWhatItSays) {
    const struct {
        MissingVolumes missing;
        std::wstring names;
    } rows[] = {
        {{{L"a.7z.003"}, 0, false}, L"a.7z.003"},
        {{{L"a.7z.002", L"a.7z.004"}, 4, false}, L"a.7z.002, a.7z.004"},
        {{{L"a.zip.002", L"a.zip.003"}, 0, true}, L"a.zip.002, a.zip.003"},
        {{{L"a, b.7z.001", L"a, b.7z.002", L"a, b.7z.003", L"a, b.7z.009"}, 12, false},
         L"a, b.7z.001\u2013a, b.7z.003, a, b.7z.009"},
    };
    for (const auto& row : rows) {
        const ArchiveError error = MissingVolumesError(row.missing);
        const auto text = ReadMissingVolumes(error);
        ASSERT_TRUE(text) << Describe(error);
        EXPECT_EQ(text->names, row.names);
        EXPECT_EQ(text->expectedCount, row.missing.expectedCount);
        EXPECT_EQ(text->endMissing, row.missing.endMissing);
    }
    // Reading back needs both the NotFound code and the missing-volume text; either one alone
    // yields nothing.
    EXPECT_FALSE(ReadMissingVolumes({ArchiveErrorCode::NotFound, 0, L"Archive does not exist"}));
    EXPECT_FALSE(ReadMissingVolumes({ArchiveErrorCode::NotArchive, 0, L"Missing volume: a.7z.002"}));
}

}  // namespace
