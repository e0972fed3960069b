/*
 * Tests ArchiveEngine::Load and the format table it builds. The real library must report at least
 * forty formats, with 7z and zip both writable. Fake libraries from the fake engine folder drive
 * each failure path: a failed load leaves an empty engine unloaded, and leaves an already loaded
 * engine with its earlier formats. Loader failures carry a system code and the loader's own reason
 * inside the message. SevenZipAndZipFormats, WritableFormat and LookupExtension are checked
 * against hand-built records and path tables. LoadRuntimeState is checked against the signatures,
 * flags and added extensions the real library reports.
 */
#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "engine/runtimestate.h"
#include "platform/text/utf.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using PelkTest::FakeEngineFolder;

// Builds the path of a fake library from its variant, so "table" gives fake7z_table.so inside the
// fake engine folder.
std::filesystem::path Fake(const char* variant) {
    return FakeEngineFolder() / (std::string("fake7z_") + variant + ".so");
}

TEST(Load, RealLibraryReportsWritable7zAndZip) {
    ArchiveEngine engine;
    ASSERT_TRUE(engine.Load(PelkTest::EngineLibraryPath()).Ok());
    const auto& formats = engine.Formats();
    // Only a lower bound is checked, so extra formats in the library do not fail the test.
    EXPECT_GE(formats.size(), 40u);
    int writable = 0;
    for (const auto& format : formats) {
        // The count reaches exactly 2 only when 7z and zip both report update support and each
        // name appears once.
        if ((format.name == L"7z" || format.name == L"zip") && format.canUpdate) ++writable;
    }
    EXPECT_EQ(writable, 2);
}

TEST(Load, FailuresReportTheirCodeAndKeepTheEngineAsItWas) {
    const struct {
        const char* name;
        std::filesystem::path library;
        ArchiveErrorCode code;
        std::wstring message;
    } rows[] = {
        {"missing entry point", Fake("no_create_object"), ArchiveErrorCode::EngineInvalid,
         L"7z.dll does not expose the required archive ABI"},
        {"no formats", Fake("no_formats"), ArchiveErrorCode::EngineInvalid,
         L"7z.dll did not report any archive formats"},
        {"no valid class ID", Fake("all_invalid"), ArchiveErrorCode::EngineInvalid,
         L"7z.dll format metadata is invalid"},
    };
    // One engine serves every row, so each row also checks that the failed load before it left
    // nothing loaded.
    ArchiveEngine engine;
    for (const auto& row : rows) {
        const ArchiveError error = engine.Load(row.library);
        EXPECT_EQ(error.code, row.code) << row.name;
        EXPECT_EQ(error.message, row.message) << row.name;
        EXPECT_FALSE(engine.IsLoaded()) << row.name;
    }
    // A successful load followed by a failed reload must keep the same format count and a working
    // engine.
    ASSERT_TRUE(engine.Load(PelkTest::EngineLibraryPath()).Ok());
    const size_t count = engine.Formats().size();
    EXPECT_FALSE(engine.Load(Fake("no_formats")).Ok());
    EXPECT_TRUE(engine.IsLoaded()) << "a failed load leaves a loaded engine usable";
    EXPECT_EQ(engine.Formats().size(), count);
    std::unique_ptr<ArchiveSession> session;
    // NotFound rather than EngineNotLoaded shows that Open still reached the loaded engine after
    // the failed reload.
    EXPECT_EQ(engine.Open("/nonexistent.7z", session, L"").code, ArchiveErrorCode::NotFound);
}

TEST(Load, ALibraryThatDoesNotLoadSaysWhy) {
    // Every load failure used to report system code 126 and no reason, whatever the loader said.
    PelkTest::TempDir dir;
    // Builds files that fail to load in different ways: 200 bytes of text, an empty file, a folder
    // named like a library, and a copy of a valid fake library whose byte at offset 4 is rewritten
    // to 1, which the loader reports as a wrong ELF class.
    PelkTest::WriteFile(dir / "text.so", std::string(200, 'x'));
    PelkTest::WriteFile(dir / "empty.so", "");
    std::filesystem::create_directory(dir / "folder.so");
    std::filesystem::copy_file(Fake("table"), dir / "32bit.so");
    PelkTest::RunPython("import sys\nwith open(sys.argv[1], 'r+b') as f: f.seek(4); f.write(b'\\x01')",
                        {(dir / "32bit.so").string()});
    // The missing-folder row puts text.so in the middle of the path as if it were a folder.
    const struct {
        const char* name;
        std::filesystem::path library;
        std::int32_t systemCode;
        std::wstring reason;
    } rows[] = {
        {"missing file", "/nonexistent/7z.so", 2,
         L"cannot open shared object file: No such file or directory"},
        {"missing folder", dir / "text.so/7z.so", 3, L"cannot open shared object file: Not a directory"},
        {"folder", dir / "folder.so", 5, L"cannot read file data: Is a directory"},
        {"text file", dir / "text.so", 193, L"invalid ELF header"},
        {"empty file", dir / "empty.so", 193, L"file too short"},
        {"other word size", dir / "32bit.so", 193, L"wrong ELF class: ELFCLASS32"},
        {"unresolved symbol", Fake("unresolved"), 126, L"undefined symbol: PelkSymbolDefinedNowhere"},
    };
    ArchiveEngine engine;
    for (const auto& row : rows) {
        const ArchiveError error = engine.Load(row.library);
        // Every row that fails in the loader shares EngineNotLoaded, so only systemCode and the
        // reason tell them apart; the EngineInvalid rows above fail after the library has loaded.
        EXPECT_EQ(error.code, ArchiveErrorCode::EngineNotLoaded) << row.name;
        EXPECT_EQ(error.systemCode, row.systemCode) << row.name;
        // For the missing file the expected message is "Cannot load 7z.dll: /nonexistent/7z.so
        // (cannot open shared object file: No such file or directory)".
        EXPECT_EQ(error.message, L"Cannot load 7z.dll: " + row.library.wstring() + L" (" + row.reason + L")")
            << row.name;
    }
}

TEST(Load, OperationsBeforeLoadFail) {
    ArchiveEngine engine;
    std::unique_ptr<ArchiveSession> session;
    // The engine refuses before it looks at the path, so "/tmp" never matters here.
    const auto error = engine.Open("/tmp", session, L"");
    EXPECT_EQ(error.code, ArchiveErrorCode::EngineNotLoaded);
    EXPECT_EQ(error.message, L"Archive engine is not loaded");
}

TEST(Load, MalformedHandlersAreDroppedAndExtensionsSplit) {
    ArchiveEngine engine;
    ASSERT_TRUE(engine.Load(Fake("table")).Ok());
    const auto& formats = engine.Formats();
    // The table library also offers handlers whose class IDs are 15 and 17 bytes long; Load drops
    // them and keeps the two well-formed ones.
    ASSERT_EQ(formats.size(), 2u) << "15- and 17-byte class IDs are left out";
    EXPECT_EQ(formats[0].name, L"zip");
    EXPECT_FALSE(formats[0].canUpdate);
    // The extension list arrives as one string and is split into four entries; the last is a
    // single wide character even though the library sent it as a surrogate pair.
    EXPECT_EQ(formats[1].extensions, (std::vector<std::wstring>{L"7z", L"001", L"zip", L"\U0001F4E6"}))
        << "a surrogate pair from the library is one character";
    EXPECT_TRUE(formats[1].canUpdate);
}

// Turns record pointers into their names in order, so a whole lookup result can be compared in one
// expectation.
std::vector<std::wstring> Names(const std::vector<const FormatRecord*>& records) {
    std::vector<std::wstring> names;
    for (const auto* record : records)
        names.push_back(record->name);
    return names;
}

TEST(FormatLookup, VolumeSetsAndWritableFormatsByName) {
    // canUpdate is never set on zip, so the nullptr expected below relies on the record's default
    // being false.
    std::vector<FormatRecord> formats(3);
    formats[0].name = L"zip";
    formats[0].lowerExtensions = {L"zip"};
    formats[1].name = L"7z";
    formats[1].lowerExtensions = {L"7z"};
    formats[2].name = L"Split";
    formats[2].lowerExtensions = {L"001"};
    using Names_ = std::vector<std::wstring>;
    // SevenZipAndZipFormats keeps zip and 7z in table order and leaves out the Split record.
    EXPECT_EQ(Names(SevenZipAndZipFormats(formats)), (Names_{L"zip", L"7z"}));
    EXPECT_EQ(WritableFormat(formats, ArchiveFormat::Zip), nullptr) << "zip without update support";
    formats[1].canUpdate = true;
    // WritableFormat returns the address of the element inside the vector, so the comparison is by
    // identity.
    EXPECT_EQ(WritableFormat(formats, ArchiveFormat::SevenZip), &formats[1]);
}

// The handler properties beyond the basic four were never read, so handlers could not be chosen
// as the library's command line chooses them, nor unnamed items named.
TEST(FormatLookup, RecordsCarrySignaturesFlagsAndAddedExtensions) {
    std::shared_ptr<RuntimeState> runtime;
    ASSERT_TRUE(LoadRuntimeState(PelkTest::EngineLibraryPath(), runtime).Ok());
    // Looks a handler up by exact, case-sensitive name in the runtime's format list.
    const auto find = [&](const std::wstring& name) -> const FormatRecord& {
        const auto found = std::find_if(runtime->formats.begin(), runtime->formats.end(),
                                        [&](const FormatRecord& format) { return format.name == name; });
        EXPECT_NE(found, runtime->formats.end()) << Platform::Utf8FromWide(name);
        return *found;
    };
    const FormatRecord& tar = find(L"tar");
    EXPECT_EQ(tar.signatures, std::vector<std::string>{"ustar"});
    EXPECT_EQ(tar.signatureOffset, 257u);
    const FormatRecord& zip = find(L"zip");
    // The library reports zip's signatures as a list in which each one carries its length in
    // front, and the record splits them into separate strings.
    EXPECT_GE(zip.signatures.size(), 2u) << "several signatures, each with its length in front";
    EXPECT_EQ(zip.signatures.front(), std::string("PK\x03\x04"));
    EXPECT_TRUE(zip.HasFlag(HandlerFlag::kFindsStartBySignature));
    EXPECT_TRUE(find(L"Base64").HasFlag(HandlerFlag::kOnlyByExtension));
    EXPECT_TRUE(find(L"lzma").signatures.empty());
    const FormatRecord& gzip = find(L"gzip");
    // addedExtensions runs parallel to extensions by index: gz adds nothing, while tgz adds
    // ".tar".
    ASSERT_EQ(gzip.addedExtensions.size(), gzip.extensions.size());
    EXPECT_EQ(gzip.extensions[0], L"gz");
    EXPECT_EQ(gzip.addedExtensions[0], L"") << "\"*\" stands for nothing added";
    EXPECT_EQ(gzip.extensions[2], L"tgz");
    EXPECT_EQ(gzip.addedExtensions[2], L".tar");
}

TEST(FormatLookup, ExtensionOfAPath) {
    const struct {
        const char* path;
        std::wstring expected;
    } rows[] = {{"/a/x.7Z", L"7z"}, {"/a/x.tar.gz", L"gz"},      {"/a/x.", L""}, {"/a/..", L""},
                {"/a/noext", L""},  {"/a/x.zip:stream", L"zip"}, {"/a.b/x", L""}};
    // Each expected extension is the lower-cased text after the last dot of the file name;
    // ":stream" after the extension is dropped, a trailing dot or ".." gives nothing, and a dot
    // only in a folder name gives nothing.
    for (const auto& row : rows)
        EXPECT_EQ(LookupExtension(row.path), row.expected) << row.path;
}

}  // namespace
