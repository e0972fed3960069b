// What Extract and Test report and which items they touch: the index list as the caller gives it,
// and the code of each kind of damaged item.
#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "platform/text/utf.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;
namespace fs = std::filesystem;

class ExtractResultsTest : public ::testing::Test {
protected:
    void OpenOrFail(const fs::path& path, const std::wstring& password = L"") {
        const ArchiveError error = LoadedEngine().Open(path, session, password);
        ASSERT_TRUE(error.Ok()) << Describe(error);
    }
    ArchiveError Extract(const fs::path& destination, const std::vector<std::uint32_t>& indices,
                         const std::wstring& password = L"") {
        ExtractOptions options;
        options.destination = destination;
        options.overwriteMode = OverwriteMode::Overwrite;
        options.password = password;
        return LoadedEngine().Extract(session.get(), indices, options, token, callbacks);
    }

    TempDir dir;
    std::unique_ptr<ArchiveSession> session;
    CancellationToken token;
    TaskCallbacks callbacks;
};

// Unsorted or repeated indices crashed the cab handler (2,1 and 2,1,0) or extracted an item that
// was not asked for (1,1): the library expects them ascending and without repeats.
TEST_F(ExtractResultsTest, IndicesInAnyOrderAndRepeatedGiveExactlyTheAskedItems) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        WriteFile(dir / "src" / name, std::string("content of ") + name);
    RunOrFail({"gcab", "-c", "../stored.cab", "a.txt", "b.txt", "c.txt"}, dir / "src");
    OpenOrFail(dir / "stored.cab");
    ASSERT_EQ(session->items.size(), 3u);
    const struct {
        const char* name;
        std::vector<std::uint32_t> indices;
        std::vector<std::string> extracted;
    } rows[] = {
        {"descending pair", {2, 1}, {"b.txt", "c.txt"}},
        {"descending all", {2, 1, 0}, {"a.txt", "b.txt", "c.txt"}},
        {"repeated", {1, 1}, {"b.txt"}},
        {"mixed with repeats", {0, 2, 0, 2}, {"a.txt", "c.txt"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::wstring> started;
        callbacks.onProgress = [&](const TaskProgress& progress) {
            if (!progress.currentItem.empty() && (started.empty() || started.back() != progress.currentItem))
                started.push_back(progress.currentItem);
        };
        const ArchiveError tested = LoadedEngine().Test(session.get(), row.indices, token, callbacks);
        EXPECT_TRUE(tested.Ok()) << Describe(tested);
        TempDir place;
        const ArchiveError extracted = Extract(place.Path(), row.indices);
        ASSERT_TRUE(extracted.Ok()) << Describe(extracted);
        std::vector<std::string> names;
        for (const auto& [name, content] : FileTree(place.Path())) {
            names.push_back(name);
            EXPECT_EQ(content, "content of " + name);
        }
        EXPECT_EQ(names, row.extracted);
    }
}

// Damaged streams were reported as input/output failures (12) and an unsupported method as 12
// too: a damaged archive is a data error (9), a method the engine lacks is Unsupported (3).
TEST_F(ExtractResultsTest, EachKindOfItemFailureHasItsCode) {
    RunPython(
        "import bz2, gzip, lzma, os, random, sys, zipfile\n"
        "os.chdir(sys.argv[1])\n"
        "rng = random.Random(5)\n"
        "data = bytes(rng.choice(b'abcdefgh \\n') for _ in range(300000))\n"
        "def damaged(name, packed):\n"
        "    open('truncated-' + name, 'wb').write(packed[:len(packed) // 2])\n"
        "    flipped = bytearray(packed); flipped[len(flipped) // 2] ^= 0xFF\n"
        "    open('corrupted-' + name, 'wb').write(bytes(flipped))\n"
        "damaged('data.gz', gzip.compress(data))\n"
        "damaged('data.bz2', bz2.compress(data))\n"
        "damaged('data.xz', lzma.compress(data))\n"
        "damaged('data.lzma', lzma.compress(data, format=lzma.FORMAT_ALONE))\n"
        "crc = bytearray(gzip.compress(data)); crc[-8] ^= 1\n"
        "open('crc.gz', 'wb').write(bytes(crc))\n"
        "open('data.bin', 'wb').write(data)\n"
        // A stored entry whose method field (local and central) names WavPack, which the engine lacks.
        "with zipfile.ZipFile('method97.zip', 'w') as z: z.writestr('a.txt', b'hello')\n"
        "b = bytearray(open('method97.zip', 'rb').read())\n"
        "b[b.find(b'PK\\x03\\x04') + 8] = 97; b[b.find(b'PK\\x01\\x02') + 10] = 97\n"
        "open('method97.zip', 'wb').write(bytes(b))\n",
        {dir.Path().string()});
    RunOrFail({"gcab", "-c", "-z", "mszip.cab", "data.bin"}, dir.Path());
    {
        std::string bytes = ReadFile(dir / "mszip.cab");
        bytes[bytes.size() / 2] ^= 0xFF;
        WriteFile(dir / "corrupted-mszip.cab", bytes);
    }
    const struct {
        const char* archive;
        ArchiveErrorCode code;
        std::int32_t result;  // the library's operation result, kept as systemCode
    } rows[] = {
        {"truncated-data.gz", ArchiveErrorCode::DataError, 5},
        {"corrupted-data.gz", ArchiveErrorCode::DataError, 3},
        {"crc.gz", ArchiveErrorCode::DataError, 3},
        {"truncated-data.bz2", ArchiveErrorCode::DataError, 5},
        {"corrupted-data.bz2", ArchiveErrorCode::DataError, 3},
        {"truncated-data.xz", ArchiveErrorCode::DataError, 5},
        {"corrupted-data.xz", ArchiveErrorCode::DataError, 2},
        {"truncated-data.lzma", ArchiveErrorCode::DataError, 5},
        {"corrupted-data.lzma", ArchiveErrorCode::DataError, 2},
        {"corrupted-mszip.cab", ArchiveErrorCode::DataError, 2},
        {"method97.zip", ArchiveErrorCode::Unsupported, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.archive);
        OpenOrFail(dir / row.archive);
        const ArchiveError tested = LoadedEngine().Test(session.get(), {}, token, callbacks);
        EXPECT_EQ(tested.code, row.code) << Describe(tested);
        EXPECT_EQ(tested.systemCode, row.result);
        EXPECT_EQ(tested.message, L"Archive extraction or test failed");
        TempDir place;
        const ArchiveError extracted = Extract(place.Path(), {});
        EXPECT_EQ(extracted.code, row.code) << Describe(extracted);
        EXPECT_TRUE(FileTree(place.Path()).empty()) << "a failed item is not kept";
    }
}

// Damaged data read with the right password was reported as "password incorrect". The library
// reports a wrong 7z password as a data error too, so that answer stays for an encrypted item as
// long as nothing proved the password; once an encrypted item decoded, damage is damage.
TEST_F(ExtractResultsTest, DamageAfterThePasswordWasProvenIsADataError) {
    WriteFile(dir / "src/a.txt", std::string(4000, 'a'));
    WriteFile(dir / "src/b.txt", RandomBytes(4000, 8));
    Make7zz(dir / "src", "../good.zip", {"a.txt", "b.txt"}, {"-pGood", "-mem=AES256", "-mx0"});
    {
        // Flip a byte well inside b.txt's encrypted data, the last entry's, before the directory.
        std::string bytes = ReadFile(dir / "good.zip");
        const size_t directory = bytes.rfind(std::string("PK\x01\x02", 4));
        const size_t localB = bytes.rfind(std::string("PK\x03\x04", 4), directory);
        bytes[(localB + directory) / 2] ^= 0x40;
        WriteFile(dir / "damaged.zip", bytes);
    }
    OpenOrFail(dir / "damaged.zip", L"Good");
    std::uint32_t a = 0, b = 0;
    for (const auto& item : session->items)
        (item.path == L"a.txt" ? a : b) = item.index;
    const struct {
        const char* name;
        std::vector<std::uint32_t> indices;
        ArchiveErrorCode code;
    } rows[] = {
        {"after a good encrypted item", {a, b}, ArchiveErrorCode::DataError},
        {"the damaged item alone", {b}, ArchiveErrorCode::WrongPassword},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ArchiveError tested = LoadedEngine().Test(session.get(), row.indices, token, callbacks);
        EXPECT_EQ(tested.code, row.code) << Describe(tested);
        TempDir place;
        const ArchiveError extracted = Extract(place.Path(), row.indices, L"Good");
        EXPECT_EQ(extracted.code, row.code) << Describe(extracted);
    }
}

}  // namespace
