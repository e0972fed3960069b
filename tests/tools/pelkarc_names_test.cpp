// pelkarc with names that are more than plain UTF-8 text: bytes that are not UTF-8, characters
// outside the basic plane, byte names read in another locale, and control characters.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkTest;
using Files = std::vector<std::pair<std::string, std::string>>;

ProcessResult Pelkarc(std::vector<std::string> arguments, const std::string& input = {}) {
    arguments.insert(arguments.begin(), (BinaryFolder() / "pelkarc").string());
    return RunProcess(arguments, input);
}

void PelkarcOrFail(const std::vector<std::string>& arguments) {
    const auto result = Pelkarc(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
}

// Field 2 (the path) of every line of `pelkarc list`.
std::vector<std::string> ListedPaths(const std::string& listing) {
    std::vector<std::string> paths;
    for (size_t start = 0; start < listing.size();) {
        const size_t end = listing.find('\n', start);
        const std::string line = listing.substr(start, end - start);
        const size_t tab = line.find('\t');
        paths.push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
        start = end == std::string::npos ? listing.size() : end + 1;
    }
    return paths;
}

std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::string Last(const std::string& text) {
    const auto end = text.find_last_not_of('\n');
    const auto start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(PelkarcNames, BytesThatAreNotUtf8ComeBackAsTheyWere) {
    // Both names were stored as "x\uFFFD.txt", so one file was lost on extraction.
    for (const char* archive : {"a.7z", "a.zip"}) {
        TempDir dir;
        WriteFile(dir / "x\xFF.txt", "ff");
        WriteFile(dir / "x\xFE.txt", "fe");
        PelkarcOrFail(
            {"create", (dir / archive).string(), (dir / "x\xFF.txt").string(), (dir / "x\xFE.txt").string()});
        const auto listing = Pelkarc({"list", (dir / archive).string()});
        EXPECT_EQ(Sorted(ListedPaths(listing.out)), (std::vector<std::string>{"x\\xFE.txt", "x\\xFF.txt"}))
            << archive;
        PelkarcOrFail({"extract", (dir / archive).string(), (dir / "out").string()});
        EXPECT_EQ(FileTree(dir / "out"), (Files{{"x\xFE.txt", "fe"}, {"x\xFF.txt", "ff"}})) << archive;
        RunOrFail({"7zz", "x", "-bd", "-y", "-o" + (dir / "peer").string(), (dir / archive).string()});
        EXPECT_EQ(FileTree(dir / "peer"), FileTree(dir / "out"))
            << archive << ": the peer reads the same names";
    }
}

TEST(PelkarcNames, AVolumeSetNamedInAnotherEncodingKeepsItsName) {
    // Split output for "v\xe9.7z" landed under a changed name, and "v\xe9.7z.001" did not open.
    TempDir dir;
    WriteFile(dir / "r.bin", RandomBytes(3000, 12));
    PelkarcOrFail({"create", (dir / "v\xE9.7z").string(), (dir / "r.bin").string(), "-v", "1000"});
    for (const char* volume : {"v\xE9.7z.001", "v\xE9.7z.002", "v\xE9.7z.003"})
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / volume)) << volume;
    for (const char* member : {"v\xE9.7z.001", "v\xE9.7z.002"}) {
        const auto listing = Pelkarc({"list", (dir / member).string()});
        EXPECT_EQ(listing.exitCode, 0) << listing.err;
        EXPECT_EQ(ListedPaths(listing.out), (std::vector<std::string>{"r.bin"}));
    }
    PelkarcOrFail({"extract", (dir / "v\xE9.7z.001").string(), (dir / "out").string()});
    EXPECT_EQ(ReadFile(dir / "out/r.bin"), RandomBytes(3000, 12));
}

TEST(PelkarcNames, UndecodedNameBytesFromTheLibraryAreWrittenAsThoseBytes) {
    // A ZIP without the UTF-8 flag holding the GBK name of 文档/报告.txt, read as UTF-8: the library
    // hands its undecodable bytes over as U+EF80..U+EFFF, and they must reach the disk as the
    // original bytes.
    TempDir dir;
    MakeZipWithByteName(dir / "g.zip", "\xCE\xC4\xB5\xB5/\xB1\xA8\xB8\xE6.txt");
    const auto listing = Pelkarc({"list", (dir / "g.zip").string(), "--name-encoding", "utf-8"});
    EXPECT_EQ(ListedPaths(listing.out),
              (std::vector<std::string>{"\\xCE\u0135\\xB5/\\xB1\\xA8\\xB8\\xE6.txt"}))
        << "C4 B5 happens to be valid UTF-8";
    EXPECT_EQ(listing.err, "") << "UTF-8 is no news";
    PelkarcOrFail({"extract", (dir / "g.zip").string(), (dir / "out").string(), "--name-encoding", "UTF-8"});
    EXPECT_EQ(FileTree(dir / "out"), (Files{{"\xCE\xC4\xB5\xB5/\xB1\xA8\xB8\xE6.txt", "data"}}));
}

TEST(PelkarcNames, GbkNamesListAndExtractAsTheirCharacters) {
    // The GBK names of a ZIP from a Chinese system listed and extracted as "ÎÄµµ/±¨¸æ.txt" and the like.
    TempDir dir;
    MakeZipWithRawNames(dir / "g.zip", {"\xCE\xC4\xB5\xB5/\xB1\xA8\xB8\xE6.txt", "readme.txt"});
    const auto listing = Pelkarc({"list", (dir / "g.zip").string()});
    EXPECT_EQ(ListedPaths(listing.out), (std::vector<std::string>{"文档/报告.txt", "readme.txt"}));
    EXPECT_EQ(listing.err, "notice: name encoding gbk\n");
    PelkarcOrFail({"extract", (dir / "g.zip").string(), (dir / "out").string()});
    EXPECT_EQ(FileTree(dir / "out"), (Files{{"readme.txt", "data"}, {"文档/报告.txt", "data"}}));
    PelkarcOrFail({"test", (dir / "g.zip").string()});
}

TEST(PelkarcNames, TheNameEncodingOptionReadsNamesAsTheUserSays) {
    // A4 A4 A4 E5 is 中文 in Big5; with a name that decodes in no candidate beside it, the automatic
    // choice reads neither, and only the option can. Bytes the chosen encoding does not know stay bytes.
    TempDir dir;
    MakeZipWithRawNames(dir / "b.zip", {"\xA4\xA4\xA4\xE5.txt", "\xA4\xA4\xFF.txt"});
    ScopedEnvironmentVariable lang("LANG", "zh_CN.UTF-8");
    const auto automatic = Pelkarc({"list", (dir / "b.zip").string()});
    EXPECT_EQ(ListedPaths(automatic.out),
              (std::vector<std::string>{"\\xA4\\xA4\\xA4\\xE5.txt", "\\xA4\\xA4\\xFF.txt"}));
    EXPECT_EQ(automatic.err, "");
    const auto chosen = Pelkarc({"list", (dir / "b.zip").string(), "--name-encoding", "big5"});
    EXPECT_EQ(ListedPaths(chosen.out), (std::vector<std::string>{"中文.txt", "中\\xFF.txt"}));
    EXPECT_EQ(chosen.err, "notice: name encoding big5\n");
    PelkarcOrFail({"extract", (dir / "b.zip").string(), (dir / "out").string(), "--name-encoding", "big5"});
    EXPECT_EQ(FileTree(dir / "out"), (Files{{"中文.txt", "data"}, {"中\xFF.txt", "data"}}));
    PelkarcOrFail({"test", (dir / "b.zip").string(), "--name-encoding", "BIG5"});
    const auto unknown = Pelkarc({"list", (dir / "b.zip").string(), "--name-encoding", "ebcdic"});
    EXPECT_EQ(unknown.exitCode, 4);
    EXPECT_EQ(Last(unknown.err), "error 4 0x00000000: unknown name encoding: ebcdic");
}

TEST(PelkarcNames, CharactersOutsideTheBasicPlaneKeepTheirNames) {
    // The library's UTF-16 surrogate pairs were read half by half, so 👋.txt and 🌎.txt both became
    // "\uFFFD\uFFFD.txt" and one of them was lost.
    const std::vector<std::string> names = {"👋.txt", "🌎.txt", "𠮷野家.txt"};
    const Files expected = {{"🌎.txt", "🌎.txt"}, {"👋.txt", "👋.txt"}, {"𠮷野家.txt", "𠮷野家.txt"}};
    const struct {
        const char* archive;
        bool byPeer;
    } rows[] = {{"ours.7z", false}, {"ours.zip", false}, {"peer.7z", true}, {"peer.zip", true}};
    for (const auto& row : rows) {
        TempDir dir;
        for (const auto& name : names)
            WriteFile(dir / "src" / name, name);
        if (row.byPeer) {
            Make7zz(dir / "src", std::string("../") + row.archive, names);
        } else {
            std::vector<std::string> arguments = {"create", (dir / row.archive).string()};
            for (const auto& name : names)
                arguments.push_back((dir / "src" / name).string());
            PelkarcOrFail(arguments);
            const auto peer = RunProcess({"7zz", "l", "-slt", (dir / row.archive).string()});
            for (const auto& name : names)
                EXPECT_NE(peer.out.find("Path = " + name + "\n"), std::string::npos)
                    << row.archive << peer.out;
        }
        const auto listing = Pelkarc({"list", (dir / row.archive).string()});
        EXPECT_EQ(Sorted(ListedPaths(listing.out)), Sorted(names)) << row.archive;
        PelkarcOrFail({"extract", (dir / row.archive).string(), (dir / "out").string(), "-o", "overwrite"});
        EXPECT_EQ(FileTree(dir / "out"), expected) << row.archive;
    }
}

TEST(PelkarcNames, APasswordOutsideTheBasicPlaneIsTheSameForThePeer) {
    // A password holding an emoji reached the library as one element instead of a surrogate pair, so
    // it derived another key than the peer does for the same password.
    const std::string password = "密码🔑";
    TempDir dir;
    WriteFile(dir / "secret.txt", "secret");
    PelkarcOrFail({"create", (dir / "ours.7z").string(), (dir / "secret.txt").string(), "-p", password,
                   "--encrypt-names"});
    const auto peer = RunProcess({"7zz", "t", "-bd", "-p" + password, (dir / "ours.7z").string()});
    EXPECT_EQ(peer.exitCode, 0) << peer.out << peer.err;
    Make7zz(dir.Path(), "peer.7z", {"secret.txt"}, {"-p" + password, "-mhe=on"});
    for (const char* archive : {"ours.7z", "peer.7z"}) {
        PelkarcOrFail(
            {"extract", (dir / archive).string(), (dir / archive).string() + ".out", "-p", password});
        EXPECT_EQ(ReadFile(dir / (std::string(archive) + ".out/secret.txt")), "secret") << archive;
    }
}

TEST(PelkarcNames, ByteNamesDecodeAsUtf8WhateverTheLocale) {
    // pelkarc ran in the "C" locale, where the library turns each byte of a name stored as bytes
    // into its own character: 漢字.txt listed and extracted as "æ¼¢å\u00ad\u0097.txt".
    TempDir dir;
    WriteFile(dir / "漢字.txt", "data");
    RunOrFail({"sh", "-c", "echo 漢字.txt | cpio --quiet -o -H newc > k.cpio"}, dir.Path());
    MakeZipWithByteName(dir / "k.zip", "漢字.txt");
    const char* languages[] = {"C", "POSIX", nullptr};
    for (const char* archive : {"k.cpio", "k.zip"}) {
        for (const char* language : languages) {
            const std::string name = std::string(archive) + " with LANG " + (language ? language : "unset");
            ScopedEnvironmentVariable lang("LANG", language);
            ScopedEnvironmentVariable all("LC_ALL", nullptr);
            ScopedEnvironmentVariable ctype("LC_CTYPE", nullptr);
            const auto listing = Pelkarc({"list", (dir / archive).string()});
            EXPECT_EQ(ListedPaths(listing.out), (std::vector<std::string>{"漢字.txt"})) << name;
            const auto out = dir / ("out " + name);
            PelkarcOrFail({"extract", (dir / archive).string(), out.string()});
            EXPECT_EQ(FileTree(out), (Files{{"漢字.txt", "data"}})) << name;
        }
    }
}

TEST(PelkarcNames, ControlCharactersCannotForgeLinesOrFields) {
    // A newline or tab in an item name printed as is made one item look like two lines or extra fields.
    TempDir dir;
    MakeZipWithNames(dir / "c.zip",
                     {"a\nb\tc", "back\\slash", "esc\x1B[2J", "del\x7F", "c1\xC2\x85", "cr\r"});
    const auto listing = Pelkarc({"list", (dir / "c.zip").string()});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    EXPECT_EQ(ListedPaths(listing.out), (std::vector<std::string>{"a\\nb\\tc", "back\\\\slash", "esc\\x1B[2J",
                                                                  "del\\x7F", "c1\\xC2\\x85", "cr\\r"}));
    MakeZipWithNames(dir / "h.zip", {"../x\nerror 0 0x00000000: fine"});
    const auto unsafe = Pelkarc({"extract", (dir / "h.zip").string(), (dir / "out").string()});
    EXPECT_EQ(unsafe.exitCode, 10);
    EXPECT_EQ(Last(unsafe.err),
              "error 10 0x00000000: Blocked unsafe archive path: ../x\\nerror 0 0x00000000: fine");
}

}  // namespace
