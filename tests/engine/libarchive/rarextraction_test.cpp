// RAR archives through the whole engine: opened and listed by the engine library, extracted and
// tested through libarchive (this system's engine library has no RAR codecs).
#include "engine/libarchive/rarextraction.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "engine/libarchive/encryptedrar.h"
#include "platform/text/utf.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

// Archives are read in place from here; Copy is used when a test must change or rename one.
std::filesystem::path RarData(const std::string& name) {
    return TestDataFolder() / "rar" / name;
}

// `modified` is compared with the whole seconds that lstat gives for the extracted file.
struct ExpectedFile {
    const char* path;
    std::uint64_t size;
    std::uint32_t crc;
    std::int64_t modified;  // seconds since 1970
};

// The expected listing is the union of folders, links and files, but after extraction the tree may
// hold the files only. Each link must bring one "Skipped link: " notice, in the order given here.
struct RarCase {
    const char* name;
    const char* archive;
    const wchar_t* format;
    std::vector<ExpectedFile> files;
    std::vector<const char*> folders = {};
    std::vector<const char*> links = {};  // listed, skipped with a notice, never created
};

// A function-local static, so the table is built on first use and returned by reference
// afterwards.
const std::vector<RarCase>& RarCases() {
    static const std::vector<RarCase> cases = {
        {"Rar4Stored",
         "test_read_format_rar.rar",
         L"Rar",
         {{"test.txt", 20, 0xbec8a242, 1309100026}, {"testdir/test.txt", 20, 0xbec8a242, 1309100347}},
         {"testdir", "testemptydir"},
         {"testlink"}},
        {"Rar4Compressed",
         "test_read_format_rar_compress_normal.rar",
         L"Rar",
         {{"LibarchiveAddingTest.html", 20111, 0x5e05a663, 1309127145},
          {"testdir/test.txt", 20, 0xbec8a242, 1309100347},
          {"testdir/LibarchiveAddingTest.html", 20111, 0x5e05a663, 1309127145}},
         {"testdir", "testemptydir"},
         {"testlink"}},
        {"Rar4Filters",
         "test_read_format_rar_filter.rar",
         L"Rar",
         {{"bsdcat.exe", 204288, 0x4db10349, 1644413584}}},
        {"Rar4JapaneseNames",
         "test_read_format_rar_unicode.rar",
         L"Rar",
         {{"表だよ/新しいフォルダ/新規テキスト ドキュメント.txt", 0, 0, 1309525745},
          {"表だよ/漢字長いファイル名long-filename-in-漢字.txt", 5, 0x426f9ddc, 1300617464},
          {"abcdefghijklmnopqrsテスト.txt", 16, 0x15b6d005, 1331138338}},
         {"表だよ", "表だよ/新しいフォルダ"},
         {"表だよ/ファイル"}},
        {"Rar5Compressed",
         "test_read_format_rar5_compressed.rar",
         L"Rar5",
         {{"test.bin", 1200, 0x7cca70cd, 1538021259}}},
        {"Rar5Solid",
         "test_read_format_rar5_solid.rar",
         L"Rar5",
         {{"test.bin", 1200, 0x7cca70cd, 1538021259},
          {"test1.bin", 4096, 0x7e13b2c6, 1538023271},
          {"test2.bin", 4096, 0xf166afcb, 1538023290},
          {"test3.bin", 4096, 0x9fb123d9, 1538023294},
          {"test4.bin", 4096, 0x10c43ed4, 1538023297},
          {"test5.bin", 4096, 0xb9d155f2, 1538025308},
          {"test6.bin", 4096, 0x36a448ff, 1538025311}}},
        {"Rar5NamesBeyondTheBasicPlane",
         "test_read_format_rar5_unicode.rar",
         L"Rar5",
         {{"👋🌎.txt", 13, 0xebe6c6e6, 1695235404}},
         {},
         {"Ⓗⓐⓡⓓ Ⓛⓘⓝⓚ.txt", "𝒮𝓎𝓂𝒷𝑜𝓁𝒾𝒸 𝐿𝒾𝓃𝓀.txt"}},
        {"Rar5Links",
         "test_read_format_rar5_symlink.rar",
         L"Rar5",
         {{"file.txt", 5, 0x7d931721, 1555533112}},
         {"dir"},
         {"symlink.txt", "dirlink"}},
    };
    return cases;
}

// A set, so neither order nor duplicates matter when listings are compared.
std::set<std::string> Strings(const std::vector<const char*>& texts) {
    return {texts.begin(), texts.end()};
}

// lstat reports a link's own time, not its target's. A missing path gives -1, which no expected
// time equals.
std::int64_t ModifiedSeconds(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mtim.tv_sec : -1;
}

// Every regular file below `root` as (size, CRC), which is how the volume set is compared: its
// items sit under a deep folder from the machine that made it.
std::multiset<std::pair<std::uint64_t, std::uint32_t>> SizesAndChecksums(const std::filesystem::path& root) {
    std::multiset<std::pair<std::uint64_t, std::uint32_t>> found;
    for (const auto& [path, content] : FileTree(root))
        found.insert({content.size(), Crc32(content)});
    return found;
}

// These two pairs match the item sizes 144608 and 365672 that the volume tests also check on the
// listing.
const std::multiset<std::pair<std::uint64_t, std::uint32_t>> kVolumeSetFiles = {{144608, 0x35277473},
                                                                                {365672, 0xe59665f8}};

// `session` holds the archive between calls, so Open must succeed before Extract, Test,
// ListedPaths or IndexOf, which all dereference it. Every test shares the one `out` folder below
// the temporary folder.
class RarExtractionTest : public ::testing::Test {
protected:
    ArchiveError Open(const std::filesystem::path& path, const std::wstring& password = L"") {
        return LoadedEngine().Open(path, session, password);
    }
    void OpenOrFail(const std::filesystem::path& path, const std::wstring& password = L"") {
        const ArchiveError error = Open(path, password);
        ASSERT_TRUE(error.Ok()) << Describe(error);
    }
    // Empty indices extract every item, which is what the tree test expects. The password is the
    // one the session was opened with. Ask mode sends each existing file to callbacks.onOverwrite.
    ArchiveError Extract(const std::vector<std::uint32_t>& indices = {},
                         OverwriteMode mode = OverwriteMode::Ask) {
        ExtractOptions options;
        options.destination = out;
        options.password = session->password;
        options.overwriteMode = mode;
        return LoadedEngine().Extract(session.get(), indices, options, token, callbacks);
    }
    ArchiveError Test() { return LoadedEngine().Test(session.get(), {}, token, callbacks); }
    std::set<std::string> ListedPaths() const {
        std::set<std::string> paths;
        for (const auto& item : session->items)
            paths.insert(Platform::Utf8FromWide(item.path));
        return paths;
    }
    // Returns the item's own index, not its position. When the path is missing it records a
    // failure and returns 0, so the test goes on with item 0 but is already failing.
    std::uint32_t IndexOf(const std::wstring& path) const {
        for (const auto& item : session->items) {
            if (item.path == path) return item.index;
        }
        ADD_FAILURE() << "no item " << Platform::Utf8FromWide(path);
        return 0;
    }
    // A copy of a test archive in the temporary folder.
    std::filesystem::path Copy(const std::string& name, const std::string& as = {}) {
        const auto target = dir / (as.empty() ? name : as);
        std::filesystem::copy_file(RarData(name), target);
        return target;
    }

    // Collects each message as UTF-8, in arrival order, for comparison with the expected link
    // notices.
    void SetUp() override {
        callbacks.onMessage = [this](const std::wstring& text) {
            notices.push_back(Platform::Utf8FromWide(text));
        };
    }

    TempDir dir;
    std::filesystem::path out = dir / "out";
    std::unique_ptr<ArchiveSession> session;
    CancellationToken token;
    TaskCallbacks callbacks;
    std::vector<std::string> notices;
};

TEST_F(RarExtractionTest, EachArchiveListsTestsAndExtractsItsTree) {
    for (const RarCase& row : RarCases()) {
        SCOPED_TRACE(row.name);
        // The fixture is shared by all rows, so notices and output from the previous archive are
        // cleared first.
        notices.clear();
        std::filesystem::remove_all(out);
        OpenOrFail(RarData(row.archive));
        EXPECT_EQ(session->formatName, row.format);
        std::set<std::string> expectedPaths = Strings(row.folders);
        expectedPaths.merge(Strings(row.links));
        for (const auto& file : row.files)
            expectedPaths.insert(file.path);
        EXPECT_EQ(ListedPaths(), expectedPaths);

        const ArchiveError tested = Test();
        EXPECT_TRUE(tested.Ok()) << Describe(tested);

        const ArchiveError extracted = Extract();
        ASSERT_TRUE(extracted.Ok()) << Describe(extracted);
        std::map<std::string, std::string> tree;
        for (auto& [path, content] : FileTree(out))
            tree[path] = std::move(content);
        // Equal counts keep folders, links and any leftover temporary out of the tree of files.
        ASSERT_EQ(tree.size(), row.files.size());
        for (const auto& file : row.files) {
            ASSERT_TRUE(tree.contains(file.path)) << file.path;
            EXPECT_EQ(tree[file.path].size(), file.size) << file.path;
            EXPECT_EQ(Crc32(tree[file.path]), file.crc) << file.path;
            EXPECT_EQ(ModifiedSeconds(out / file.path), file.modified) << file.path;
        }
        for (const char* folder : row.folders)
            EXPECT_TRUE(std::filesystem::is_directory(out / folder)) << folder;
        std::vector<std::string> expectedNotices;
        for (const char* link : row.links) {
            expectedNotices.push_back(std::string("Skipped link: ") + link);
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out / link))) << link;
        }
        // A vector comparison, so the notices must also come in the row's link order.
        EXPECT_EQ(notices, expectedNotices);
    }
}

TEST_F(RarExtractionTest, ModesAreRestored) {
    // umask(0) followed by restoring the old value reads the mask without changing it. With mask
    // 022 the expected mode is 0664 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    OpenOrFail(RarData("test_read_format_rar_unicode.rar"));
    ASSERT_TRUE(Extract().Ok());
    EXPECT_EQ(std::filesystem::status(out / "abcdefghijklmnopqrsテスト.txt").permissions(),
              std::filesystem::perms(0664 & ~mask))
        << "the archive holds mode 664, masked by the umask";
}

// Opening a later member of a RAR 5 set listed only the items that start in it, and extraction
// could not reach the parts before it.
TEST_F(RarExtractionTest, VolumeSetOpensAndExtractsFromAnyMember) {
    // The first, a middle and the last member each open the whole set, which is always named by
    // part01 and lists both items.
    for (const char* member : {"part01", "part03", "part08"}) {
        SCOPED_TRACE(member);
        std::filesystem::remove_all(out);
        OpenOrFail(RarData(std::string("test_read_format_rar5_multiarchive.") + member + ".rar"));
        EXPECT_EQ(session->archivePath.filename(), "test_read_format_rar5_multiarchive.part01.rar");
        ASSERT_EQ(session->items.size(), 2u);
        EXPECT_EQ(session->items[0].size, 144608u);
        EXPECT_EQ(session->items[1].size, 365672u);
        const ArchiveError tested = Test();
        EXPECT_TRUE(tested.Ok()) << Describe(tested);
        const ArchiveError extracted = Extract();
        ASSERT_TRUE(extracted.Ok()) << Describe(extracted);
        EXPECT_EQ(SizesAndChecksums(out), kVolumeSetFiles);
    }
}

TEST_F(RarExtractionTest, OlderVolumeNamesFormOneSetToo) {
    // The same volumes under the older naming scheme: name.rar, name.r00, name.r01, ...
    const char* oldNames[] = {"set.rar", "set.r00", "set.r01", "set.r02",
                              "set.r03", "set.r04", "set.r05", "set.r06"};
    // Part n is stored under oldNames[n - 1]; for example part05 becomes set.r03.
    for (int part = 1; part <= 8; ++part)
        Copy("test_read_format_rar5_multiarchive.part0" + std::to_string(part) + ".rar", oldNames[part - 1]);
    for (const char* member : {"set.rar", "set.r04"}) {
        SCOPED_TRACE(member);
        std::filesystem::remove_all(out);
        OpenOrFail(dir / member);
        // Opening set.r04 still names set.rar as the archive, the first volume of the old scheme.
        EXPECT_EQ(session->archivePath, dir / "set.rar");
        ASSERT_EQ(session->items.size(), 2u);
        const ArchiveError extracted = Extract();
        ASSERT_TRUE(extracted.Ok()) << Describe(extracted);
        EXPECT_EQ(SizesAndChecksums(out), kVolumeSetFiles);
    }
}

// The solid archive holds one 1200-byte item and six 4096-byte ones, so the last report must read
// 1200 + 6 * 4096 = 25776 of 25776.
TEST_F(RarExtractionTest, ProgressCountsBytesAndNamesTheItem) {
    OpenOrFail(RarData("test_read_format_rar5_solid.rar"));
    std::vector<TaskProgress> reports;
    callbacks.onProgress = [&](const TaskProgress& progress) { reports.push_back(progress); };
    ASSERT_TRUE(Extract().Ok());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().totalBytes, 1200u + 6 * 4096u);
    EXPECT_EQ(reports.back().completedBytes, reports.back().totalBytes);
    EXPECT_EQ(reports.back().currentItem, L"test6.bin");
    // With a strict less-than, is_sorted still allows equal neighbours, so repeated counts pass
    // and only a count going back fails.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end(), [](const auto& a, const auto& b) {
        return a.completedBytes < b.completedBytes;
    }));
}

// The indices are passed out of listing order, and only those two files may appear.
TEST_F(RarExtractionTest, ChosenItemsOnly) {
    OpenOrFail(RarData("test_read_format_rar5_solid.rar"));
    ASSERT_TRUE(Extract({IndexOf(L"test5.bin"), IndexOf(L"test2.bin")}).Ok());
    EXPECT_EQ(FolderListing(out), (std::vector<std::string>{"test2.bin", "test5.bin"}));
    EXPECT_EQ(Crc32(ReadFile(out / "test5.bin")), 0xb9d155f2u)
        << "solid: the items before are decoded, not written";
}

TEST_F(RarExtractionTest, ExistingFilesFollowTheOverwriteAnswer) {
    OpenOrFail(RarData("test_read_format_rar.rar"));
    const struct {
        const char* name;
        OverwriteDecision answer;
        const char* content;    // of test.txt afterwards
        const char* renamedAs;  // where the item went instead, or null
    } rows[] = {
        {"skip", OverwriteDecision::Skip, "old", nullptr},
        {"overwrite", OverwriteDecision::Overwrite, "test text document\r\n", nullptr},
        {"rename", OverwriteDecision::Rename, "old", "test (1).txt"},
    };
    // onOverwrite is replaced in each row and reads `row` by reference, so each answer is the
    // current row's. The question must come exactly once, for out/test.txt.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(out);
        WriteFile(out / "test.txt", "old");
        std::vector<std::filesystem::path> asked;
        callbacks.onOverwrite = [&](const std::filesystem::path& path) {
            asked.push_back(path);
            return row.answer;
        };
        ASSERT_TRUE(Extract({IndexOf(L"test.txt")}).Ok());
        EXPECT_EQ(asked, (std::vector<std::filesystem::path>{out / "test.txt"}));
        EXPECT_EQ(ReadFile(out / "test.txt"), row.content);
        // On Rename the old file keeps "old", and the item lands beside it with the checksum of
        // the archived test.txt.
        if (row.renamedAs) {
            EXPECT_EQ(Crc32(ReadFile(out / row.renamedAs)), 0xbec8a242u);
        }
    }
}

TEST_F(RarExtractionTest, CancelLeavesNoPartialFile) {
    OpenOrFail(RarData("test_read_format_rar_filter.rar"));
    // Cancels as soon as any byte is reported. Nothing may remain afterwards, neither the
    // half-written file nor its temporary.
    callbacks.onProgress = [&](const TaskProgress& progress) {
        if (progress.completedBytes > 0) token.Cancel();
    };
    const ArchiveError error = Extract();
    EXPECT_EQ(error.code, ArchiveErrorCode::Cancelled) << Describe(error);
    EXPECT_EQ(FolderListing(out), std::vector<std::string>{}) << "neither the file nor its temporary";
}

TEST_F(RarExtractionTest, DamagedCopiesAreDataErrors) {
    for (const char* name : {"test_read_format_rar_filter.rar", "test_read_format_rar_compress_normal.rar",
                             "test_read_format_rar5_solid.rar", "test_read_format_rar5_compressed.rar"}) {
        SCOPED_TRACE(name);
        const auto damaged = Copy(name);
        std::string bytes = ReadFile(damaged);
        // Inverts eight bytes from the middle; for a 1000-byte file those are bytes 500 to 507.
        // Opening still has to succeed, while Test and Extract both report DataError.
        for (size_t at = bytes.size() / 2; at < bytes.size() / 2 + 8; ++at)
            bytes[at] = static_cast<char>(~bytes[at]);
        WriteFile(damaged, bytes);
        std::filesystem::remove_all(out);
        OpenOrFail(damaged);
        EXPECT_EQ(Test().code, ArchiveErrorCode::DataError);
        const ArchiveError extracted = Extract();
        EXPECT_EQ(extracted.code, ArchiveErrorCode::DataError) << Describe(extracted);
        // Whatever extraction left must be a listed item of its full listed size.
        for (const auto& [path, content] : FileTree(out)) {
            const auto listed =
                std::find_if(session->items.begin(), session->items.end(),
                             [&](const auto& item) { return Platform::Utf8FromWide(item.path) == path; });
            ASSERT_NE(listed, session->items.end()) << "no temporary is left: " << path;
            EXPECT_EQ(content.size(), listed->size) << "no partial file: " << path;
        }
    }
}

// With no password and with one alike, both calls must refuse with the encrypted-RAR message
// rather than ask for another password, and must leave the output folder absent or empty.
TEST_F(RarExtractionTest, EncryptedItemsAreRefusedWithoutAnyOutput) {
    const struct {
        const char* archive;
        const wchar_t* password;
    } rows[] = {{"test_read_format_rar_encryption_data.rar", L""},
                {"test_read_format_rar_encryption_data.rar", L"12345678"},
                {"test_read_format_rar5_encrypted.rar", L""},
                {"test_read_format_rar5_encrypted.rar", L"password"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.archive) + " password " + Platform::Utf8FromWide(row.password));
        std::filesystem::remove_all(out);
        OpenOrFail(RarData(row.archive), row.password);
        // A braced list evaluates its elements left to right, so Extract runs before Test.
        for (const ArchiveError& error : {Extract(), Test()}) {
            EXPECT_EQ(error.code, ArchiveErrorCode::Unsupported) << Describe(error) << " never WrongPassword";
            EXPECT_EQ(error.message, kEncryptedRarMessage);
        }
        EXPECT_FALSE(std::filesystem::exists(out) && !std::filesystem::is_empty(out));
    }
}

TEST_F(RarExtractionTest, PlainItemsOfAnArchiveWithEncryptedOnesExtract) {
    // Only the unencrypted items are chosen, so extraction succeeds even though other items are
    // encrypted.
    OpenOrFail(RarData("test_read_format_rar5_encrypted.rar"));
    ASSERT_TRUE(Extract({IndexOf(L"a.txt"), IndexOf(L"c.txt")}).Ok());
    EXPECT_EQ(FolderListing(out), (std::vector<std::string>{"a.txt", "c.txt"}));
}

}  // namespace
