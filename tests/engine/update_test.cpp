/*
 * Tests creating, adding to and deleting from archives through ArchiveEngine, checking each result
 * against the 7zz tool, Python's zipfile and the pelkarc command line. UpdateTest builds a sample
 * tree under src with an executable run.sh, and its helpers create, add (opening first so the add
 * keeps the archive's own update format), extract into fresh numbered folders, and test an archive
 * with 7zz. UpdateFaultTest adds an existing old.7z and a listing of the folder, so each fault
 * case can assert that the old archive is byte-identical and no temporary file is left. The fault
 * cases cover cancellation, a vanishing source, a file-size limit, stale temporaries, a blocked
 * final move and leftover volumes of an older set.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <numeric>

#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "engine/archiveupdater.h"
#include "platform/text/utf.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

using Tree = std::vector<std::pair<std::string, std::string>>;

// Relative path -> permission bits and modification time, for every file and folder below root.
std::map<std::string, std::pair<unsigned, long long>> Modes(const std::filesystem::path& root) {
    // Keys are paths relative to root, so trees extracted in different folders compare directly.
    std::map<std::string, std::pair<unsigned, long long>> modes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        const long long mtime =
            S_ISDIR(st.st_mode) ? 0 : st.st_mtim.tv_sec * 10000000LL + st.st_mtim.tv_nsec / 100;
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file type.
        modes[std::filesystem::relative(entry.path(), root).string()] = {st.st_mode & 07777, mtime};
    }
    return modes;
}

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeSampleTree(dir / "src");
        WriteFile(dir / "src/docs/run.sh", "#!/bin/sh\n");
        // An executable script makes the mode round trip cover more than 0644 files.
        std::filesystem::permissions(dir / "src/docs/run.sh", std::filesystem::perms(0755));
    }
    ArchiveError Create(const std::filesystem::path& archive,
                        const std::vector<std::filesystem::path>& sources,
                        const CompressionOptions& options) {
        return LoadedEngine().Create(archive, sources, options, token, callbacks);
    }
    // Reads the existing archive first so the add writes it back in the same format.
    ArchiveError Add(const std::filesystem::path& archive, const std::vector<std::filesystem::path>& sources,
                     CompressionOptions options = {}) {
        std::unique_ptr<ArchiveSession> session;
        // The open's result is ignored: when it fails, session stays null and options.format keeps
        // its value.
        LoadedEngine().Open(archive, session, options.password);
        // Uses the opened archive's update format in place of the one passed in.
        if (session) options.format = session->UpdateFormat();
        return LoadedEngine().Add(archive, sources, options, token, callbacks);
    }
    // Extracts with the engine into a fresh folder and returns it.
    std::filesystem::path ExtractAll(const std::filesystem::path& archive,
                                     const std::wstring& password = L"") {
        std::unique_ptr<ArchiveSession> session;
        const ArchiveError opened = LoadedEngine().Open(archive, session, password);
        // A failed open is reported, but the destination is still returned, so the caller's
        // comparisons fail instead of dereferencing null.
        EXPECT_TRUE(opened.Ok()) << Describe(opened);
        // The counter gives every extraction its own folder: x1, x2 and so on.
        const auto destination = dir / ("x" + std::to_string(++extractions));
        ExtractOptions options;
        options.destination = destination;
        options.password = password;
        if (session) {
            const ArchiveError error =
                LoadedEngine().Extract(session.get(), {}, options, CancellationToken(), {});
            EXPECT_TRUE(error.Ok()) << Describe(error);
        }
        return destination;
    }
    void ExpectPeerReads(const std::string& archive, const std::string& password = "") {
        std::vector<std::string> argv = {"7zz", "t", "-bd", archive};
        argv.push_back("-p" + password);
        const auto result = RunProcess(argv);
        EXPECT_EQ(result.exitCode, 0) << archive << "\n" << result.out << result.err;
    }

    TempDir dir;
    CancellationToken token;
    TaskCallbacks callbacks;
    int extractions = 0;
};

TEST_F(UpdateTest, RoundTripsAreExactAndThePeerAgrees) {
    struct Case {
        const char* name;
        ArchiveFormat format;
        int level;
        std::wstring password;
        EncryptionMethod encryption;
        bool encryptHeaders;
        bool solid;
        std::uint64_t volumeSize;
    };
    // A nonzero volumeSize makes the archive a set of numbered volumes (.001, .002, ...) with no
    // file under the plain name.
    const Case cases[] = {
        {"7z level 5 solid", ArchiveFormat::SevenZip, 5, L"", EncryptionMethod::None, false, true, 0},
        {"7z copy, not solid", ArchiveFormat::SevenZip, 0, L"", EncryptionMethod::None, false, false, 0},
        {"7z level 9, encrypted names", ArchiveFormat::SevenZip, 9, L"密码 Good", EncryptionMethod::None,
         true, true, 0},
        {"7z level 1, encrypted data", ArchiveFormat::SevenZip, 1, L"Good", EncryptionMethod::None, false,
         true, 0},
        {"7z volumes", ArchiveFormat::SevenZip, 5, L"", EncryptionMethod::None, false, true, 3000},
        {"zip level 5", ArchiveFormat::Zip, 5, L"", EncryptionMethod::None, false, true, 0},
        {"zip store", ArchiveFormat::Zip, 0, L"", EncryptionMethod::None, false, true, 0},
        {"zip AES", ArchiveFormat::Zip, 7, L"Good", EncryptionMethod::Aes256, false, true, 0},
        {"zip ZipCrypto", ArchiveFormat::Zip, 3, L"Good", EncryptionMethod::ZipCrypto, false, true, 0},
        {"zip volumes", ArchiveFormat::Zip, 5, L"", EncryptionMethod::None, false, true, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompressionOptions options;
        options.format = c.format;
        options.level = c.level;
        options.password = c.password;
        options.encryption = c.encryption;
        options.encryptHeaders = c.encryptHeaders;
        options.solid = c.solid;
        options.volumeSize = c.volumeSize;
        // Each case gets its own archive named after it, e.g. "zip AES.zip".
        const auto archive = dir / (std::string(c.name) + (c.format == ArchiveFormat::Zip ? ".zip" : ".7z"));
        const ArchiveError created = Create(archive, {dir / "src/docs", dir / "src/top.bin"}, options);
        ASSERT_TRUE(created.Ok()) << Describe(created);
        const bool split = c.volumeSize != 0;
        EXPECT_EQ(std::filesystem::exists(archive), !split);
        const auto opened = split ? std::filesystem::path(archive.native() + ".001") : archive;
        if (split) {
            EXPECT_TRUE(std::filesystem::exists(archive.native() + ".002"));
        }
        // With encrypted headers an open without the password must fail as WrongPassword.
        if (c.encryptHeaders) {
            std::unique_ptr<ArchiveSession> locked;
            EXPECT_EQ(LoadedEngine().Open(opened, locked, L"").code, ArchiveErrorCode::WrongPassword);
        }

        const auto extracted = ExtractAll(opened, c.password);
        Tree expected = FileTree(dir / "src");
        // top.bin sits at the top of the extraction and is compared on its own below.
        std::erase_if(expected, [](const auto& file) { return file.first == "top.bin"; });
        Tree actual = FileTree(extracted / "docs");
        // Expected names lose their leading "docs/", e.g. docs/readme.txt becomes readme.txt, to
        // match the tree listed from extracted/docs.
        for (auto& file : expected)
            file.first = file.first.substr(5);  // below docs/
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(ReadFile(extracted / "top.bin"), ReadFile(dir / "src/top.bin"));
        auto sourceModes = Modes(dir / "src/docs");
        auto extractedModes = Modes(extracted / "docs");
        if (c.format == ArchiveFormat::Zip) {  // ZIP keeps times to the second here
            // Dividing the ticks by 10000000 on both sides compares whole seconds only.
            for (auto* modes : {&sourceModes, &extractedModes})
                for (auto& [name, value] : *modes)
                    value.second /= 10000000;
        }
        EXPECT_EQ(extractedModes, sourceModes);
        // The password goes to 7zz as UTF-8, so the Chinese password case also checks the peer's
        // reading of it.
        ExpectPeerReads(opened.string(), Platform::Utf8FromWide(c.password));
    }
}

TEST_F(UpdateTest, PythonReadsOurZipArchives) {
    // Python's zipfile reads stored ZipCrypto but not AES, so only these two are tried.
    for (const auto encryption : {EncryptionMethod::None, EncryptionMethod::ZipCrypto}) {
        CompressionOptions options;
        options.password = encryption == EncryptionMethod::None ? L"" : L"Good";
        options.encryption = encryption;
        const auto archive = dir / (encryption == EncryptionMethod::None ? "plain.zip" : "crypto.zip");
        ASSERT_TRUE(Create(archive, {dir / "src/docs"}, options).Ok());
        // Checks a UTF-8 name and its content, and that the high 16 bits of external_attr hold
        // run.sh's 0755 mode.
        RunPython(
            "import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1]) as z:\n"
            "    z.setpassword(sys.argv[2].encode() or None)\n"
            "    assert z.read('docs/子目录/文件.txt').decode() == '中文内容\\n'\n"
            "    assert (z.getinfo('docs/run.sh').external_attr >> 16) & 0o777 == 0o755\n",
            {archive.string(), Platform::Utf8FromWide(options.password)});
    }
}

TEST_F(UpdateTest, AddReplacesSameNamesIgnoringCaseAndKeepsThePeerHappy) {
    WriteFile(dir / "peer/README.TXT", "old readme");
    WriteFile(dir / "peer/keep.txt", "keep");
    for (const char* name : {"peer.7z", "peer.zip"}) {
        SCOPED_TRACE(name);
        // The ../ prefix places the archive beside the peer folder, in dir.
        Make7zz(dir / "peer", std::string("../") + name, {"README.TXT", "keep.txt"});
        WriteFile(dir / "new/readme.txt", "new readme");
        // A listing taken before the add lets the next check prove no temporary file was left.
        const auto before = FolderListing(dir.Path());
        // The new readme.txt must replace README.TXT, which differs from it only in case.
        ASSERT_TRUE(Add(dir / name, {dir / "new/readme.txt", dir / "src/docs"}).Ok());
        EXPECT_EQ(FolderListing(dir.Path()), before) << "no temporary file remains";
        const auto paths = ArchivePaths(dir / name);
        EXPECT_EQ(std::count(paths.begin(), paths.end(), L"readme.txt"), 1);
        EXPECT_EQ(std::count(paths.begin(), paths.end(), L"README.TXT"), 0) << "replaced, ignoring case";
        EXPECT_NE(std::find(paths.begin(), paths.end(), L"docs/子目录/文件.txt"), paths.end());
        const auto extracted = ExtractAll(dir / name);
        EXPECT_EQ(ReadFile(extracted / "readme.txt"), "new readme");
        EXPECT_EQ(ReadFile(extracted / "keep.txt"), "keep");
        ExpectPeerReads((dir / name).string());
    }
}

TEST_F(UpdateTest, DeleteKeepsTheRestAndCanEmptyTheArchive) {
    for (const char* name : {"d.7z", "d.zip"}) {
        SCOPED_TRACE(name);
        Make7zz(dir / "src", std::string("../") + name, {"docs", "top.bin"});
        std::unique_ptr<ArchiveSession> session;
        ASSERT_TRUE(LoadedEngine().Open(dir / name, session, L"").Ok());
        std::vector<std::uint32_t> remove;
        for (const auto& item : session->items) {
            // Indices come from the open session, so the delete names items as the engine listed
            // them.
            if (item.path == L"top.bin" || item.path == L"docs/readme.txt") remove.push_back(item.index);
        }
        const size_t before = session->items.size();
        // The session is closed before the delete rewrites the file.
        session.reset();
        ASSERT_TRUE(LoadedEngine().Delete(dir / name, remove, L"", token, callbacks).Ok());
        const auto paths = ArchivePaths(dir / name);
        // Exactly the two chosen items are gone.
        EXPECT_EQ(paths.size(), before - 2);
        EXPECT_EQ(std::count(paths.begin(), paths.end(), L"top.bin"), 0);
        ExpectPeerReads((dir / name).string());

        std::vector<std::uint32_t> all(paths.size());
        // iota fills 0 to n-1, naming every item left, so this delete must empty the archive.
        std::iota(all.begin(), all.end(), 0u);
        ASSERT_TRUE(LoadedEngine().Delete(dir / name, all, L"", token, callbacks).Ok());
        EXPECT_TRUE(ArchivePaths(dir / name).empty());
    }
}

// Regression: rewriting an archive whose names were encrypted wrote them in the clear.
TEST_F(UpdateTest, UpdatingKeepsEncryptedNamesEncrypted) {
    Make7zz(dir / "src", "../he.7z", {"docs"}, {"-pGood", "-mhe=on"});
    std::unique_ptr<ArchiveSession> session;
    ASSERT_TRUE(LoadedEngine().Open(dir / "he.7z", session, L"Good").Ok());
    session.reset();
    // The delete has to rewrite an archive it can only read with the password.
    ASSERT_TRUE(LoadedEngine().Delete(dir / "he.7z", {0}, L"Good", token, callbacks).Ok());
    CompressionOptions options;
    options.format = ArchiveFormat::SevenZip;
    options.password = L"Good";
    // encryptHeaders is not set on this add; the names must stay encrypted anyway.
    ASSERT_TRUE(LoadedEngine().Add(dir / "he.7z", {dir / "src/top.bin"}, options, token, callbacks).Ok());
    EXPECT_EQ(LoadedEngine().Open(dir / "he.7z", session, L"").code, ArchiveErrorCode::WrongPassword);
    // 7zz exits with 2, its fatal-error code, when the wrong password cannot open the listing.
    EXPECT_EQ(RunProcess({"7zz", "l", "-pWrong", (dir / "he.7z").string()}).exitCode, 2);
    ExpectPeerReads((dir / "he.7z").string(), "Good");
}

TEST_F(UpdateTest, RequestsRefusedBeforeAnythingIsWritten) {
    // Default options produce the ZIP password errors below, so the default format is ZIP here.
    CompressionOptions zip;
    CompressionOptions sevenZip;
    sevenZip.format = ArchiveFormat::SevenZip;
    const auto target = dir / "out/new.zip";
    const struct {
        const char* name;
        std::vector<std::filesystem::path> sources;
        std::wstring password;
        ArchiveErrorCode code;
        std::wstring message;
    } rows[] = {
        {"chinese zip password",
         {dir / "src/top.bin"},
         L"密码",
         ArchiveErrorCode::InvalidArgument,
         L"ZIP encryption passwords must contain printable ASCII characters"},
        {"tab in zip password",
         {dir / "src/top.bin"},
         L"a\tb",
         ArchiveErrorCode::InvalidArgument,
         L"ZIP encryption passwords must contain printable ASCII characters"},
        {"second source missing",
         {dir / "src/top.bin", dir / "missing"},
         L"",
         ArchiveErrorCode::NotFound,
         L"Source does not exist: " + Platform::WideFromPath(dir / "missing")},
        {"no sources", {}, L"", ArchiveErrorCode::InvalidArgument, L"Archive path and sources are required"},
    };
    // The same options are reused, with only the password changed per row.
    for (const auto& row : rows) {
        zip.password = row.password;
        const ArchiveError error = Create(target, row.sources, zip);
        EXPECT_EQ(error.code, row.code) << row.name;
        EXPECT_EQ(error.message, row.message) << row.name;
        // The out folder never appears, so each request was refused before anything was written.
        EXPECT_FALSE(std::filesystem::exists(dir / "out")) << row.name;
    }
    // A non-ASCII password with a tab is accepted for 7z.
    sevenZip.password = L"密码\t";
    EXPECT_TRUE(Create(dir / "ok.7z", {dir / "src/top.bin"}, sevenZip).Ok()) << "any password is fine for 7z";

    // An empty index list is refused rather than rewriting the archive unchanged.
    EXPECT_EQ(LoadedEngine().Delete(dir / "ok.7z", {}, L"", token, callbacks).message,
              L"No archive items were selected");
    // ar builds a Unix static library archive, which the engine can read but not update.
    RunOrFail({"ar", "rc", (dir / "lib.a").string(), (dir / "src/top.bin").string()});
    EXPECT_EQ(Add(dir / "lib.a", {dir / "src/top.bin"}).message, L"Archive format is read-only");
}

TEST_F(UpdateTest, LinksAreSkippedWithANotice) {
    // One link to a folder given as a source, and one link to a file found while walking docs.
    std::filesystem::create_directory_symlink(dir / "src/docs", dir / "src/docs-link");
    std::filesystem::create_symlink(dir / "src/top.bin", dir / "src/docs/top-link");
    std::vector<std::wstring> notices;
    callbacks.onMessage = [&](const std::wstring& text) { notices.push_back(text); };
    CompressionOptions options;
    options.format = ArchiveFormat::SevenZip;
    ASSERT_TRUE(Create(dir / "l.7z", {dir / "src/docs-link", dir / "src/docs"}, options).Ok());
    // Notices come in walk order: the linked source first, then the link inside docs.
    EXPECT_EQ(notices, (std::vector<std::wstring>{
                           L"Skipped reparse point: " + Platform::WideFromPath(dir / "src/docs-link"),
                           L"Skipped reparse point: " + Platform::WideFromPath(dir / "src/docs/top-link")}));
    const auto paths = ArchivePaths(dir / "l.7z");
    // The linked source added nothing, so docs is the first path.
    EXPECT_EQ(paths.front(), L"docs");
    EXPECT_EQ(
        std::count_if(paths.begin(), paths.end(), [](const auto& p) { return p.find(L"link") != p.npos; }),
        0);
}

class UpdateFaultTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        // The ../ prefix places old.7z in dir, the folder whose listing is taken next.
        Make7zz(dir / "src", "../old.7z", {"docs"});
        original = ReadFile(dir / "old.7z");
        // The listing includes old.7z, so any extra file left in dir shows up as a difference.
        listing = FolderListing(dir.Path());
    }
    void ExpectNothingLost() {
        EXPECT_EQ(ReadFile(dir / "old.7z"), original) << "the old archive is unchanged";
        EXPECT_EQ(FolderListing(dir.Path()), listing) << "no temporary file remains";
    }
    std::string original;
    std::vector<std::string> listing;
    TempDir extra;  // sources added by the tests, outside the watched folder
};

TEST_F(UpdateFaultTest, CancellingAtAnyMomentLosesNothing) {
    WriteFile(extra / "more/big.bin", RandomBytes(3'000'000, 4));
    // Each round cancels at a different progress report, from the first to the sixtieth.
    for (int when : {1, 2, 5, 20, 60}) {
        SCOPED_TRACE(when);
        // A fresh token per round, so the previous round's cancel does not apply.
        token = CancellationToken();
        int reports = 0;
        callbacks.onProgress = [&](const TaskProgress&) {
            if (++reports == when) token.Cancel();
        };
        const ArchiveError error = Add(dir / "old.7z", {extra / "more"});
        // An add that finished before that report was never cancelled, so the round checks
        // nothing.
        if (reports < when) continue;  // finished before that moment
        EXPECT_EQ(error.code, ArchiveErrorCode::Cancelled) << Describe(error);
        EXPECT_EQ(error.message, L"Archive operation cancelled");
        ExpectNothingLost();
    }
}

TEST_F(UpdateFaultTest, ASourceThatVanishesMidwayFailsCleanly) {
    WriteFile(extra / "more/a.bin", RandomBytes(200000, 1));
    WriteFile(extra / "more/b.bin", RandomBytes(200000, 2));
    callbacks.onProgress = [&](const TaskProgress& progress) {
        // b.bin disappears once a.bin is being written, after the add has already listed it.
        if (progress.currentItem == L"more/a.bin") std::filesystem::remove(extra / "more/b.bin");
    };
    const ArchiveError error = Add(dir / "old.7z", {extra / "more"});
    EXPECT_EQ(error.code, ArchiveErrorCode::IoError) << Describe(error);
    EXPECT_EQ(error.message, L"Cannot open source: " + Platform::WideFromPath(extra / "more/b.bin"));
    EXPECT_EQ(error.systemCode, 2);
    ExpectNothingLost();
}

// Fault (second row): a process ended by SIGXFSZ left its temporary archive behind.
TEST_F(UpdateFaultTest, AFullDiskLosesNothing) {
    // A 2 MB source cannot fit under the 1 MB file-size limit set below.
    WriteFile(extra / "more/big.bin", RandomBytes(2'000'000, 6));
    const struct {
        const char* name;
        const char* signalSetUp;  // how the run meets the file-size limit
        int exitCode;
        const char* errorLine;
    } rows[] = {
        // The file-size limit makes every write past 1 MB fail with EFBIG, as a full disk would.
        {"write error", "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n", 12,
         "error 12 0x800700DF: Archive update failed"},
        // By default the limit ends the process by SIGXFSZ, which removes its output first (and
        // would dump core).
        {"signal",
         "signal.signal(signal.SIGXFSZ, signal.SIG_DFL)\nresource.setrlimit(resource.RLIMIT_CORE, (0, 0))\n",
         128 + SIGXFSZ, ""},
    };
    for (const auto& row : rows) {
        for (const char* command : {"add", "create"}) {
            SCOPED_TRACE(std::string(row.name) + " " + command);
            // The add rewrites old.7z; the create writes new.7z, which must not remain afterwards.
            const std::string target = std::string(command) == "add" ? "old.7z" : "new.7z";
            // The limit and the SIGXFSZ disposition are set in Python and kept across execv, so
            // pelkarc runs under them.
            const auto result =
                RunProcess({"python3", "-c",
                            std::string("import os, resource, signal, sys\n") + row.signalSetUp +
                                "resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))\n"
                                "os.execv(sys.argv[1], sys.argv[1:])\n",
                            (BinaryFolder() / "pelkarc").string(), command, (dir / target).string(),
                            (extra / "more").string(), "-l", "0"});
            // The signal row expects the exit code as 128 plus the signal number.
            EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
            // The signal row's empty errorLine is always found, so only its exit code is checked
            // there.
            EXPECT_NE(result.err.find(row.errorLine), std::string::npos) << result.err;
            ExpectNothingLost();
        }
    }
}

TEST_F(UpdateFaultTest, StaleTemporaryFilesAreRemoved) {
    // The temporary name is the archive name plus .pelktmp. and the process id.
    const auto temporary = TemporaryArchivePath(dir / "old.7z");
    EXPECT_EQ(temporary.filename().string(), "old.7z.pelktmp." + std::to_string(::getpid()));
    // The engine runs in this process, so stale files planted under this pid lie exactly where its
    // next temporary would go.
    WriteFile(temporary, "stale");
    WriteFile(temporary.native() + ".001", "stale volume");
    WriteFile(dir / "more/x.txt", "x");
    ASSERT_TRUE(Add(dir / "old.7z", {dir / "more/x.txt"}).Ok());
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_FALSE(std::filesystem::exists(temporary.native() + ".001"));
}

TEST_F(UpdateFaultTest, AFailedFinalMoveKeepsTheNewArchive) {
    // A non-empty folder at the target keeps the finished archive from being moved into place.
    std::filesystem::create_directories(dir / "taken.7z/inside");
    CompressionOptions options;
    options.format = ArchiveFormat::SevenZip;
    const ArchiveError error = Create(dir / "taken.7z", {dir / "src/top.bin"}, options);
    EXPECT_EQ(error.code, ArchiveErrorCode::IoError) << Describe(error);
    EXPECT_EQ(error.message, L"Cannot replace archive: " + Platform::WideFromPath(dir / "taken.7z"));
    // The temporary is kept, and 7zz must read it as a complete archive.
    const auto kept = TemporaryArchivePath(dir / "taken.7z");
    ExpectPeerReads(kept.string());
}

// Fault: re-creating a set with fewer volumes left the old set's next volumes, which then read as
// part of the new set.
TEST_F(UpdateFaultTest, ANewSetRemovesTheOlderSetsNextVolumes) {
    // An older v.7z set with volumes 4, 5 and 7; the gap at 6 ends that set.
    for (const char* name : {"v.7z.004", "v.7z.005", "v.7z.007"})
        WriteFile(dir / name, "older set");
    // For w.7z a folder stands at volume 4, with an older file at 5 behind it.
    std::filesystem::create_directories(dir / "w.7z.004");
    WriteFile(dir / "w.7z.005", "behind a folder");
    CompressionOptions options;
    options.format = ArchiveFormat::SevenZip;
    options.level = 0;
    // Stored with no compression in 2000-byte volumes, top.bin fills volumes 1 to 3, so the older
    // set's volumes from 4 on are the leftovers.
    options.volumeSize = 2000;
    for (const char* target : {"v.7z", "w.7z"})
        ASSERT_TRUE(Create(dir / target, {dir / "src/top.bin"}, options).Ok());
    EXPECT_TRUE(std::filesystem::exists(dir / "v.7z.003"));
    EXPECT_FALSE(std::filesystem::exists(dir / "v.7z"));
    EXPECT_FALSE(std::filesystem::exists(dir / "v.7z.004"));
    EXPECT_FALSE(std::filesystem::exists(dir / "v.7z.005"));
    EXPECT_EQ(ReadFile(dir / "v.7z.007"), "older set") << "after a gap nothing belongs to the set";
    EXPECT_TRUE(std::filesystem::is_directory(dir / "w.7z.004")) << "a folder is never removed";
    EXPECT_EQ(ReadFile(dir / "w.7z.005"), "behind a folder");
    ExpectPeerReads((dir / "v.7z.001").string());
}

}  // namespace
