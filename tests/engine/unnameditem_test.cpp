// Items that carry no name or time of their own (single compressed streams) get both from their
// archive file, as the library's own command line gives them.
#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "engine/runtimestate.h"
#include "engine/unnameditem.h"
#include "platform/file/fileattributes.h"
#include "platform/text/utf.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

// Finds a handler record by name in a runtime state that is loaded on the first call and shared by
// every later call; an unknown name throws, so a misspelt format fails its row loudly.
const FormatRecord& Format(const std::wstring& name) {
    // A function-local static initialises once, so the engine library is loaded a single time for
    // all rows.
    static std::shared_ptr<RuntimeState> runtime = [] {
        std::shared_ptr<RuntimeState> loaded;
        EXPECT_TRUE(LoadRuntimeState(EngineLibraryPath(), loaded).Ok());
        return loaded;
    }();
    for (const FormatRecord& format : runtime->formats) {
        if (format.name == name) return format;
    }
    throw std::runtime_error("no handler named " + Platform::Utf8FromWide(name));
}

TEST(UnnamedItem, NameComesFromTheArchiveName) {
    // Worked rules from the rows: a known extension is dropped (report.pdf.gz gives report.pdf),
    // tgz, tbz2, tbz, txz, taz and tzst become .tar with the stem's case kept (X.TGZ gives X.tar),
    // an unknown last extension is dropped (x.gz.bak gives x.gz), a name with no extension, or one
    // that is only an extension, gets a trailing ~ (noext~, .gz~), and trailing spaces before the
    // extension are trimmed (a b .gz gives a b).
    const struct {
        std::wstring archive;
        std::wstring format;
        std::wstring expected;
    } rows[] = {
        {L"report.pdf.gz", L"gzip", L"report.pdf"},
        {L"x.tgz", L"gzip", L"x.tar"},
        {L"X.TGZ", L"gzip", L"X.tar"},
        {L"x.gz.bak", L"gzip", L"x.gz"},
        {L"noext", L"gzip", L"noext~"},
        {L".gz", L"gzip", L".gz~"},
        {L"a b .gz", L"gzip", L"a b"},
        {L"x.tbz2", L"bzip2", L"x.tar"},
        {L"x.tbz", L"bzip2", L"x.tar"},
        {L"a.bz2", L"bzip2", L"a"},
        {L"x.txz", L"xz", L"x.tar"},
        {L"x.taz", L"Z", L"x.tar"},
        {L"x.tzst", L"zstd", L"x.tar"},
        {L"a.lzma", L"lzma", L"a"},
        {L"文档.gz", L"gzip", L"文档"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(UnnamedItemPath(row.archive, Format(row.format)), row.expected)
            << Platform::Utf8FromWide(row.archive);
    }
}

// The item of a stream without a stored name was listed and extracted as "[Content]" with no time
// at all, where the peer writes "report.pdf" with the archive's time.
TEST(UnnamedItem, StreamsListAndExtractUnderThePeersName) {
    TempDir dir;
    const std::string payload(3000, 'p');
    WriteFile(dir / "payload", payload);
    std::filesystem::create_directory(dir / "in");
    // Compresses the same payload into each single-stream format under the listed names;
    // FORMAT_ALONE gives the plain .lzma container.
    RunPython(
        "import bz2, gzip, lzma, os, sys\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "def write(name, packed):\n"
        "    open(os.path.join(sys.argv[2], name), 'wb').write(packed)\n"
        "for name in ('report.pdf.gz', 'x.tgz', 'noext'):\n"
        "    write(name, gzip.compress(data, mtime=0))\n"  // mtime 0: no time stored
        "write('x.tbz2', bz2.compress(data))\n"
        "write('data.xz', lzma.compress(data))\n"
        "write('a.lzma', lzma.compress(data, format=lzma.FORMAT_ALONE))\n",
        {(dir / "payload").string(), (dir / "in").string()});
    // The shell's redirections feed payload to compress and zstd and write their output into in/.
    RunOrFail({"sh", "-c", "compress -c < payload > in/x.taz"}, dir.Path());
    RunOrFail({"sh", "-c", "zstd -q -c < payload > in/notes.txt.zst"}, dir.Path());
    const struct {
        const char* archive;
        std::wstring item;
    } rows[] = {
        {"report.pdf.gz", L"report.pdf"},
        {"x.tgz", L"x.tar"},
        {"noext", L"noext~"},
        {"x.tbz2", L"x.tar"},
        {"data.xz", L"data"},
        {"a.lzma", L"a"},
        {"x.taz", L"x.tar"},
        {"notes.txt.zst", L"notes.txt"},
    };
    // One known time on every archive lets the item time and the extracted file's time be compared
    // exactly.
    const FILETIME archiveTime = Platform::FileTimeFromTicks(132000000000000000);  // 2019-04-14
    for (const auto& row : rows) {
        const std::filesystem::path archive = dir / "in" / row.archive;
        ASSERT_TRUE(Platform::SetFileModifiedTime(archive, archiveTime)) << row.archive;
        std::unique_ptr<ArchiveSession> session;
        const ArchiveError opened = LoadedEngine().Open(archive, session, L"");
        ASSERT_TRUE(opened.Ok()) << row.archive << ": " << Describe(opened);
        ASSERT_EQ(session->items.size(), 1u) << row.archive;
        EXPECT_EQ(session->items[0].path, row.item) << row.archive;
        // The single item takes the archive file's own time.
        EXPECT_EQ(session->items[0].modified, Platform::FileTimeToTicks(archiveTime)) << row.archive;

        const std::filesystem::path ours = dir / "ours" / row.archive;
        const std::filesystem::path peers = dir / "peer" / row.archive;
        ExtractOptions options;
        options.destination = ours;
        // An empty selection extracts every item.
        const ArchiveError extracted = LoadedEngine().Extract(session.get(), {}, options, {}, {});
        ASSERT_TRUE(extracted.Ok()) << row.archive << ": " << Describe(extracted);
        // The 7zz extraction into a separate folder gives the reference tree and names.
        RunOrFail({"7zz", "x", "-bd", "-o" + peers.string(), archive.string()});
        EXPECT_EQ(FileTree(ours), FileTree(peers)) << row.archive;
        const auto written = ours / Platform::PathFromWide(row.item);
        EXPECT_EQ(ReadFile(written), payload) << row.archive;
        // The written file takes the archive's time, as the item listing reported.
        EXPECT_EQ(std::filesystem::last_write_time(written), std::filesystem::last_write_time(archive))
            << row.archive << ": the archive's time";
    }
}

}  // namespace
