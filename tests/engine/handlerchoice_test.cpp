// Which handler opens a file whose type is not named: the same as the library's own command line
// (the `7zz` peer), file by file.
#include <map>

#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "platform/text/utf.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

// The type `7zz l` opened the file as (the innermost one it names), empty when it could not.
std::string PeerType(const std::filesystem::path& file) {
    const ProcessResult result = RunProcess({"7zz", "l", file.string()});
    std::string type;
    for (size_t at = result.out.find("\nType = "); at != std::string::npos;
         at = result.out.find("\nType = ", at + 1)) {
        const size_t start = at + 8;
        type = result.out.substr(start, result.out.find('\n', start) - start);
    }
    return type;
}

// The contents the rows are made of, by the real tools where one exists.
std::map<std::string, std::string> MakeContents(const TempDir& dir) {
    const auto& root = dir.Path();
    WriteFile(dir / "text.txt", "hello world\nthis is text, not an archive\n");
    Make7zz(root, "real.7z", {"text.txt"});
    Make7zz(root, "real.zip", {"text.txt"});
    RunOrFail({"tar", "cf", "real.tar", "text.txt"}, root);
    RunOrFail({"gzip", "-k", "text.txt"}, root);
    RunOrFail({"lz4", "-q", "text.txt", "text.lz4"}, root);
    RunOrFail({"xorriso", "-as", "mkisofs", "-quiet", "-o", "real.iso", "text.txt"}, root);
    RunOrFail({"gcab", "-c", "real.cab", "text.txt"}, root);
    RunPython(
        "import lzma, sys\n"
        "open(sys.argv[1], 'wb').write(lzma.compress(b'lzma' * 50, format=lzma.FORMAT_ALONE))\n",
        {(dir / "real.lzma").string()});
    std::map<std::string, std::string> contents = {
        {"", ""},
        {"text", ReadFile(dir / "text.txt")},
        {"base64", "aGVsbG8gd29ybGQK\n"},
        {"random", RandomBytes(20000, 21)},
        {"stub", RandomBytes(3000, 22)},
        {"program", ReadFile("/bin/true")},
        // An lz4 frame after a skippable frame, which the zstd handler once read as its own.
        {"lz4 after skippable frame", std::string("\x50\x2A\x4D\x18\x04\0\0\0abcd", 12)},
    };
    for (const char* type : {"7z", "zip", "tar", "iso", "cab", "lzma"})
        contents[type] = ReadFile(dir / (std::string("real.") + type));
    contents["gzip"] = ReadFile(dir / "text.txt.gz");
    contents["lz4"] = ReadFile(dir / "text.lz4");
    contents["lz4 after skippable frame"] += contents["lz4"];
    return contents;
}

// Text named x.7z opened as one "[Content]" item through the Base64 handler and an lz4 stream
// through the zstd handler, where the peer says "Cannot open the file as archive": every handler
// was tried on every file, and each was allowed to search 8 MiB for its start.
TEST(HandlerChoice, OpensWhatThePeerOpensAndNothingElse) {
    TempDir dir;
    const auto contents = MakeContents(dir);
    const struct {
        const char* name;
        const char* fileName;
        const char* before;
        const char* content;
        const char* after;
        std::wstring type;  // empty: not an archive
    } rows[] = {
        {"text named .7z", "x.7z", "", "text", "", L""},
        {"text named .txt", "x.txt", "", "text", "", L""},
        {"Base64 text named .b64", "x.b64", "", "base64", "", L"Base64"},
        {"Base64 text named .txt: that handler opens by extension only", "x.txt", "", "base64", "", L""},
        {"empty file", "empty.7z", "", "", "", L""},
        {"lz4 stream", "x.lz4", "", "lz4", "", L""},
        {"lz4 stream named .zst", "x.zst", "", "lz4", "", L""},
        {"lz4 after a skippable frame", "skip.lz4", "", "lz4 after skippable frame", "", L""},
        {"lz4 after a skippable frame named .zst: read by the handler of that name", "skip.zst", "",
         "lz4 after skippable frame", "", L"zstd"},
        {"random bytes named .zip", "x.zip", "", "random", "", L""},
        {"zip", "real.zip", "", "zip", "", L"zip"},
        {"zip named .jpg", "photo.jpg", "", "zip", "", L"zip"},
        {"zip without extension", "zipfile", "", "zip", "", L"zip"},
        {"zip named .7z, with data after it", "x.7z", "", "zip", "random", L"zip"},
        {"gzip", "text.txt.gz", "", "gzip", "", L"gzip"},
        {"gzip named .zip", "x.zip", "", "gzip", "", L"gzip"},
        {"tar", "real.tar", "", "tar", "", L"tar"},
        {"tar named .zip", "x.zip", "", "tar", "", L"tar"},
        {"iso image", "real.iso", "", "iso", "", L"Iso"},
        {"iso image named .bin", "image.bin", "", "iso", "", L"Iso"},
        {"cab", "real.cab", "", "cab", "", L"Cab"},
        {"lzma stream without signature", "data.bin", "", "lzma", "", L"lzma"},
        {"7z after a stub, like a self-extractor", "setup.bin", "stub", "7z", "", L"7z"},
        {"7z after a stub named .exe", "setup.exe", "stub", "7z", "", L"7z"},
        {"7z after a stub named .zip", "x.zip", "stub", "7z", "", L"7z"},
        {"7z with data before it named .7z", "x.7z", "stub", "7z", "", L""},
        {"zip with data before it named .zip", "x.zip", "stub", "zip", "", L""},
        {"zip after a stub named .bin", "x.bin", "stub", "zip", "", L"zip"},
        {"program", "true", "", "program", "", L"ELF"},
        {"program with a 7z after it: the program handler never opens one with data after it", "setup",
         "program", "7z", "", L"7z"},
        {"lone .001 holding a 7z", "lone.7z.001", "", "7z", "", L"7z"},
    };
    for (const auto& row : rows) {
        const std::filesystem::path file = dir / "rows" / row.fileName;
        WriteFile(file, contents.at(row.before) + contents.at(row.content) + contents.at(row.after));
        std::unique_ptr<ArchiveSession> session;
        const ArchiveError error = LoadedEngine().Open(file, session, L"");
        EXPECT_EQ(PeerType(file), Platform::Utf8FromWide(row.type))
            << row.name << ": the table disagrees with 7zz";
        if (row.type.empty()) {
            EXPECT_EQ(error.code, ArchiveErrorCode::NotArchive)
                << row.name << ": " << Describe(error)
                << (session ? " as " + Platform::Utf8FromWide(session->formatName) : "");
            EXPECT_EQ(error.message, L"File is not a supported archive") << row.name;
        } else {
            ASSERT_TRUE(error.Ok()) << row.name << ": " << Describe(error);
            EXPECT_EQ(session->formatName, row.type) << row.name;
        }
        std::filesystem::remove_all(dir / "rows");
    }
}

}  // namespace
