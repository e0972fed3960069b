/*
 * Drives the loaded engine through opening an archive into a session and then extracting or
 * testing it. It covers restored content, modes and times, the refusal of item paths that would
 * leave the destination, skipped links and special files, overwrite and rename handling, password
 * and CRC errors, damaged input, cancellation, argument checks and progress reports. The fixture
 * keeps one session, which each OpenOrFail replaces, and Extract fills in the out folder when no
 * destination is given. Archives come from Make7zz, MakeZipWithNames or an inline Python script,
 * so each test controls the exact item names and attributes.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <array>

#include <gtest/gtest.h>

#include "engine/archiveengine.h"
#include "platform/file/fileattributes.h"
#include "platform/text/utf.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;

class ExtractTest : public ::testing::Test {
protected:
    void OpenOrFail(const std::filesystem::path& path, const std::wstring& password = L"") {
        const ArchiveError error = LoadedEngine().Open(path, session, password);
        ASSERT_TRUE(error.Ok()) << Describe(error);
    }
    // An empty index list extracts every item, which is how ExtractTo and most tests use it.
    ArchiveError Extract(ExtractOptions options, const std::vector<std::uint32_t>& indices = {}) {
        if (options.destination.empty()) options.destination = out;
        return LoadedEngine().Extract(session.get(), indices, options, token, callbacks);
    }
    ArchiveError ExtractTo(const std::filesystem::path& destination,
                           OverwriteMode mode = OverwriteMode::Ask) {
        ExtractOptions options;
        options.destination = destination;
        options.overwriteMode = mode;
        return Extract(options);
    }
    // Searches the session's items by exact path. An unknown path records a failure and still
    // returns 0, so the caller keeps running.
    std::uint32_t IndexOf(const std::wstring& path) const {
        for (const auto& item : session->items) {
            if (item.path == path) return item.index;
        }
        ADD_FAILURE() << "no item " << Platform::Utf8FromWide(path);
        return 0;
    }

    TempDir dir;
    std::filesystem::path out = dir / "out";
    std::unique_ptr<ArchiveSession> session;
    CancellationToken token;
    TaskCallbacks callbacks;
    std::vector<std::wstring> notices;
};

TEST_F(ExtractTest, RestoresContentPermissionsAndTimes) {
    MakeSampleTree(dir / "src");
    // The same tree is packed as 7z and as zip, and each pass opens its own session and extracts
    // into its own folder.
    for (const char* archive : {"sample.7z", "sample.zip"}) {
        SCOPED_TRACE(archive);
        Make7zz(dir / "src", std::string("../") + archive, {"docs", "top.bin"});
        OpenOrFail(dir / archive);
        const auto destination = dir / (std::string("out-") + archive);
        ASSERT_TRUE(ExtractTo(destination).Ok());
        EXPECT_EQ(FileTree(destination), FileTree(dir / "src"));
        // locked.txt comes back read-only, so the item's stored mode is restored, not just its
        // content.
        EXPECT_EQ(std::filesystem::status(destination / "docs/locked.txt").permissions(),
                  std::filesystem::perms(0444));
        struct stat extracted {
        }, source{};
        ::stat((destination / "top.bin").c_str(), &extracted);
        ::stat((dir / "src/top.bin").c_str(), &source);
        // Only whole seconds of the modification time are compared.
        EXPECT_EQ(extracted.st_mtim.tv_sec, source.st_mtim.tv_sec);
    }
}

TEST_F(ExtractTest, TimesAreKeptOnlyWhenAsked) {
    WriteFile(dir / "a.txt", "a");
    ::utimensat(AT_FDCWD, (dir / "a.txt").c_str(),
                std::array<timespec, 2>{{{0, UTIME_OMIT}, {1000000000, 0}}}.data(), 0);
    Make7zz(dir.Path(), "a.7z", {"a.txt"});
    OpenOrFail(dir / "a.7z");
    ExtractOptions options;
    options.restoreTimes = false;
    ASSERT_TRUE(Extract(options).Ok());
    struct stat st {};
    ::stat((out / "a.txt").c_str(), &st);
    EXPECT_GT(st.st_mtim.tv_sec, 1000000000);
}

TEST_F(ExtractTest, UnsafeItemPathsStopBeforeAnythingOfThemIsWritten) {
    const char* hostile[] = {"\\lead.txt", "C:drive.txt",     "a:stream.txt", "a//b.txt",
                             "../up.txt",  "a/../../up2.txt", "/abs.txt",     "a\\..\\..\\up3.txt"};
    // Each name sits between two ordinary items, so the resulting tree shows how far extraction
    // got before it stopped.
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        // A fresh folder per name keeps one case's output from hiding another's.
        TempDir case_;
        MakeZipWithNames(case_ / "h.zip", {"first.txt", name, "last.txt"});
        OpenOrFail(case_ / "h.zip");
        const ArchiveError error = ExtractTo(case_ / "dest/out");
        EXPECT_EQ(error.code, ArchiveErrorCode::UnsafePath) << Describe(error);
        EXPECT_EQ(error.message, L"Blocked unsafe archive path: " + Platform::WideFromUtf8(name));
        EXPECT_EQ(FileTree(case_.Path() / "dest"),
                  (std::vector<std::pair<std::string, std::string>>{{"out/first.txt", "data"}}))
            << "the item before stays, nothing of the hostile one or after it is written";
        // Checks the real root folder, where an absolute item name would have landed.
        EXPECT_FALSE(std::filesystem::exists("/abs.txt"));
    }
}

TEST_F(ExtractTest, DotComponentsAndTrailingSeparatorsAreAccepted) {
    // "dir/./f.txt" ends up as dir/f.txt, and the trailing slash of "empty/" makes a folder rather
    // than a file.
    MakeZipWithNames(dir / "dots.zip", {"dir/./f.txt", "empty/"});
    OpenOrFail(dir / "dots.zip");
    ASSERT_TRUE(ExtractTo(out).Ok());
    EXPECT_EQ(ReadFile(out / "dir/f.txt"), "data");
    EXPECT_TRUE(std::filesystem::is_directory(out / "empty"));
}

TEST_F(ExtractTest, LinksAndSpecialFilesAreSkippedWithANotice) {
    // The tar holds a symlink, a hard link and a fifo around plain.txt and after.txt. Each of the
    // three becomes a notice and nothing on disk.
    callbacks.onMessage = [&](const std::wstring& text) { notices.push_back(text); };
    MakeTarWithLinks(dir / "links.tar");
    OpenOrFail(dir / "links.tar");
    ASSERT_TRUE(ExtractTo(out).Ok());
    EXPECT_EQ(notices, (std::vector<std::wstring>{L"Skipped link: sym", L"Skipped link: hard",
                                                  L"Skipped link: fifo"}));
    EXPECT_EQ(FileTree(out), (std::vector<std::pair<std::string, std::string>>{{"after.txt", "data"},
                                                                               {"plain.txt", "data"}}));
    // Counts the top-level entries, so nothing named after a skipped entry can hide beside the two
    // files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 2);

    // A ZIP entry whose POSIX mode says "link", and one asking for setuid.
    RunPython(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for name, mode in (('link', 0o120777), ('tool', 0o106755)):\n"
        "        info = zipfile.ZipInfo(name); info.create_system = 3; info.external_attr = mode << 16\n"
        "        z.writestr(info, b'/etc/passwd')\n",
        {(dir / "modes.zip").string()});
    // Cleared so the second archive's notices are compared on their own.
    notices.clear();
    OpenOrFail(dir / "modes.zip");
    ASSERT_TRUE(ExtractTo(dir / "modes").Ok());
    EXPECT_EQ(notices, std::vector<std::wstring>{L"Skipped link: link"});
    // symlink_status is used so that even a dangling link would be found.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "modes/link")));
    // The stored mode asks for setuid and setgid on "tool", but only the 0755 permission bits
    // survive.
    EXPECT_EQ(std::filesystem::status(dir / "modes/tool").permissions(), std::filesystem::perms(0755))
        << "never setuid or setgid";
}

// A quick "extract into a folder" of photos.zip holding only photos/ wrote photos/photos/...
TEST_F(ExtractTest, AnArchiveOfOneFolderIsNotDoubledInAFolderOfItsName) {
    MakeZipWithNames(dir / "photos.zip", {"photos/", "photos/a.jpg", "photos/b/c.jpg"});
    OpenOrFail(dir / "photos.zip");
    ExtractOptions options;
    options.destination = dir / "photos";
    // The destination is named after the archive, and the archive holds a single top folder
    // photos/. The folder is therefore not repeated inside the destination.
    options.intoArchiveFolder = true;
    ASSERT_TRUE(Extract(options).Ok());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "photos/a.jpg"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "photos/b/c.jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "photos/photos"));

    // The same options aimed at a differently named folder keep the archive's own top folder.
    options.destination = dir / "here";  // not named after the archive: the tree as it is
    ASSERT_TRUE(Extract(options).Ok());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "here/photos/a.jpg"));
}

TEST_F(ExtractTest, RenameFindsTheNextFreeName) {
    WriteFile(dir / "report.txt", "new");
    Make7zz(dir.Path(), "r.7z", {"report.txt"});
    OpenOrFail(dir / "r.7z");
    WriteFile(out / "report.txt", "old");
    // The first rename yields "report (1).txt" because report.txt is taken. The second run finds
    // both names taken and yields "report (2).txt", with the counter placed before the extension.
    ASSERT_TRUE(ExtractTo(out, OverwriteMode::Rename).Ok());
    ASSERT_TRUE(ExtractTo(out, OverwriteMode::Rename).Ok());
    EXPECT_EQ(ReadFile(out / "report.txt"), "old");
    EXPECT_EQ(ReadFile(out / "report (1).txt"), "new");
    EXPECT_EQ(ReadFile(out / "report (2).txt"), "new");
}

TEST_F(ExtractTest, AskedOverwriteDecisions) {
    for (const char* name : {"1.txt", "2.txt", "3.txt"})
        WriteFile(dir / "src" / name, std::string("new ") + name);
    Make7zz(dir / "src", "../n.7z", {"1.txt", "2.txt", "3.txt"});
    OpenOrFail(dir / "n.7z");
    // Each row starts from the same three existing "old" files, so its answers alone decide the
    // outcome.
    const auto prepare = [&] {
        std::filesystem::remove_all(out);
        for (const char* name : {"1.txt", "2.txt", "3.txt"})
            WriteFile(out / name, "old");
    };
    const struct {
        const char* name;
        std::vector<OverwriteDecision> answers;
        std::vector<std::string> contents;
        ArchiveErrorCode code;
    } rows[] = {
        {"skip all once", {OverwriteDecision::SkipAll}, {"old", "old", "old"}, ArchiveErrorCode::None},
        {"overwrite all once",
         {OverwriteDecision::OverwriteAll},
         {"new 1.txt", "new 2.txt", "new 3.txt"},
         ArchiveErrorCode::None},
        {"skip then overwrite",
         {OverwriteDecision::Skip, OverwriteDecision::Overwrite, static_cast<OverwriteDecision>(77)},
         {"old", "new 2.txt", "new 3.txt"},
         ArchiveErrorCode::None},
        {"cancel",
         {OverwriteDecision::Overwrite, OverwriteDecision::Cancel},
         {"new 1.txt", "old", "old"},
         ArchiveErrorCode::Cancelled},
    };
    for (const auto& row : rows) {
        prepare();
        size_t asked = 0;
        // Answers are handed out in the order the engine asks. at() throws if it asks more often
        // than the row allows, and asked is compared afterwards. SkipAll and OverwriteAll are
        // asked once, so the engine applies them to the remaining files, and the row with an
        // out-of-range value still expects 3.txt to be written.
        callbacks.onOverwrite = [&](const std::filesystem::path&) { return row.answers.at(asked++); };
        // A fresh token for each row, so the cancelling row leaves nothing behind for the next
        // one.
        token = CancellationToken();
        const ArchiveError error = ExtractTo(out);
        EXPECT_EQ(error.code, row.code) << row.name << ": " << Describe(error);
        EXPECT_EQ(asked, row.answers.size()) << row.name;
        EXPECT_EQ((std::vector<std::string>{ReadFile(out / "1.txt"), ReadFile(out / "2.txt"),
                                            ReadFile(out / "3.txt")}),
                  row.contents)
            << row.name;
    }
    prepare();
    // Ask mode with no callback is expected to keep every existing file.
    callbacks.onOverwrite = nullptr;
    token = CancellationToken();
    ASSERT_TRUE(ExtractTo(out).Ok());
    EXPECT_EQ(ReadFile(out / "1.txt"), "old") << "asking with nobody to answer keeps existing files";
}

TEST_F(ExtractTest, WrongPasswordsAreReportedAsSuch) {
    WriteFile(dir / "secret.txt", std::string(3000, 's'));
    Make7zz(dir.Path(), "aes.7z", {"secret.txt"}, {"-pGood"});
    Make7zz(dir.Path(), "aes.zip", {"secret.txt"}, {"-pGood", "-mem=AES256"});
    Make7zz(dir.Path(), "crypto.zip", {"secret.txt"}, {"-pGood", "-mem=ZipCrypto"});
    for (const char* archive : {"aes.7z", "aes.zip", "crypto.zip"}) {
        SCOPED_TRACE(archive);
        out = dir / (std::string("out-") + archive);
        // The archive opens with an empty or a wrong password alike. The error therefore only
        // appears once data is decoded, by both Extract and Test.
        for (const std::wstring password : {L"", L"Bad"}) {
            OpenOrFail(dir / archive, password);
            ExtractOptions options;
            options.password = password;
            options.overwriteMode = OverwriteMode::Overwrite;
            // Regression: the 7z handler reports a wrong AES password as a data error, which read as
            // "damaged archive" and never made the front ends ask again.
            const ArchiveError error = Extract(options);
            EXPECT_EQ(error.code, ArchiveErrorCode::WrongPassword) << Describe(error);
            EXPECT_EQ(error.message, L"The archive password is incorrect");
            EXPECT_EQ(LoadedEngine().Test(session.get(), {}, token, callbacks).code,
                      ArchiveErrorCode::WrongPassword);
        }
        OpenOrFail(dir / archive, L"Good");
        ExtractOptions options;
        options.password = L"Good";
        options.overwriteMode = OverwriteMode::Overwrite;
        ASSERT_TRUE(Extract(options).Ok());
        EXPECT_EQ(ReadFile(out / "secret.txt"), std::string(3000, 's'));
    }
}

// A stored ZIP entry with one payload byte flipped: its CRC no longer matches.
void CorruptStoredZip(const std::filesystem::path& archive, const std::string& marker) {
    std::string bytes = ReadFile(archive);
    const auto at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    bytes[at] ^= 0x20;
    WriteFile(archive, bytes);
}

TEST_F(ExtractTest, CrcErrorsAndAWrongPasswordLater) {
    WriteFile(dir / "a.txt", "AAAAAAAAAAAAAAAA");
    WriteFile(dir / "b.txt", "BBBBBBBBBBBBBBBB");
    // Both calls write crc.zip, so it ends up with a plain stored a.txt and a stored AES-encrypted
    // b.txt.
    Make7zz(dir.Path(), "crc.zip", {"a.txt"}, {"-mx0"});
    Make7zz(dir.Path(), "crc.zip", {"b.txt"}, {"-mx0", "-pGood", "-mem=AES256"});
    CorruptStoredZip(dir / "crc.zip", "AAAAAAAA");
    // Only b.txt is encrypted, so the wrong password matters only once b.txt is reached.
    OpenOrFail(dir / "crc.zip", L"Bad");

    const ArchiveError crc = LoadedEngine().Test(session.get(), {IndexOf(L"a.txt")}, token, callbacks);
    EXPECT_EQ(crc.code, ArchiveErrorCode::DataError) << Describe(crc);
    EXPECT_EQ(crc.systemCode, 3);
    EXPECT_EQ(crc.message, L"Archive extraction or test failed");
    // out is never created here, because only Test has run so far.
    EXPECT_FALSE(std::filesystem::exists(out)) << "a test writes nothing";

    ExtractOptions options;
    options.password = L"Bad";
    // a.txt fails its CRC first, then b.txt fails on the password, and the code reported is
    // WrongPassword.
    const ArchiveError error = Extract(options, {IndexOf(L"a.txt"), IndexOf(L"b.txt")});
    EXPECT_EQ(error.code, ArchiveErrorCode::WrongPassword)
        << "a wrong password wins over an earlier CRC error";
}

TEST_F(ExtractTest, DamagedArchivesEndInAnErrorNeverACrash) {
    WriteFile(dir / "src/a.bin", RandomBytes(20000, 5));
    WriteFile(dir / "src/b.txt", std::string(20000, 'b'));
    Make7zz(dir / "src", "../good.7z", {"a.bin", "b.txt"});
    Make7zz(dir / "src", "../good.zip", {"a.bin", "b.txt"});
    for (const char* name : {"good.7z", "good.zip"}) {
        const std::string good = ReadFile(dir / name);
        // Variants 0, 3, 6 and so on up to 21 cut the file to size*variant/24, so 0 empties it and
        // 12 keeps half. The others XOR bytes starting at variant*997 mod size in steps of
        // size/7+1. For a 7000-byte file, variant 1 changes bytes 997, 1998 and so on.
        for (unsigned variant = 0; variant < 24; ++variant) {
            std::string bytes = good;
            if (variant % 3 == 0) {
                bytes.resize(bytes.size() * variant / 24);  // truncated
            } else {
                for (size_t at = variant * 997 % bytes.size(); at < bytes.size(); at += bytes.size() / 7 + 1)
                    bytes[at] = static_cast<char>(bytes[at] ^ (0x5A + variant));
            }
            const auto damaged = dir / ("damaged-" + std::to_string(variant) + "-" + name);
            WriteFile(damaged, bytes);
            // Input the engine refuses to open is skipped, so only damage that survives Open
            // reaches Extract and Test.
            if (!LoadedEngine().Open(damaged, session, L"").Ok()) continue;
            ExtractOptions options;
            options.destination = dir / "damaged-out";
            options.overwriteMode = OverwriteMode::Overwrite;
            const ArchiveError extracted =
                LoadedEngine().Extract(session.get(), {}, options, token, callbacks);
            const ArchiveError tested = LoadedEngine().Test(session.get(), {}, token, callbacks);
            EXPECT_NE(extracted.code, ArchiveErrorCode::Internal)
                << name << " " << variant << Describe(extracted);
            // Extract and Test must agree on whether the damaged archive is good.
            EXPECT_EQ(extracted.Ok(), tested.Ok()) << name << " " << variant;
        }
    }
}

TEST_F(ExtractTest, CancelAndBadArguments) {
    WriteFile(dir / "a.txt", "a");
    Make7zz(dir.Path(), "a.7z", {"a.txt"});
    OpenOrFail(dir / "a.7z");
    // Cancelled before extraction starts, so nothing is written.
    token.Cancel();
    const ArchiveError cancelled = ExtractTo(out);
    EXPECT_EQ(cancelled.code, ArchiveErrorCode::Cancelled);
    EXPECT_EQ(cancelled.systemCode, E_ABORT);
    EXPECT_EQ(cancelled.message, L"Extraction cancelled");
    EXPECT_EQ(LoadedEngine().Test(session.get(), {}, token, callbacks).message, L"Archive test cancelled");
    EXPECT_FALSE(std::filesystem::exists(out / "a.txt"));
    // A fresh token, so the argument rows fail on their arguments rather than on cancellation.
    token = CancellationToken();

    ExtractOptions options;
    options.destination = out;
    // Each row breaks one argument. The archive has a single item, so index 1 in {0, 1} is out of
    // range.
    const struct {
        const char* name;
        const ArchiveSession* session;
        std::filesystem::path destination;
        std::vector<std::uint32_t> indices;
        std::wstring message;
    } rows[] = {
        {"no session", nullptr, out, {}, L"Archive session is closed"},
        {"no destination", session.get(), "", {}, L"Extraction destination is required"},
        {"bad index", session.get(), out, {0, 1}, L"Invalid archive item index"},
    };
    for (const auto& row : rows) {
        options.destination = row.destination;
        const ArchiveError error =
            LoadedEngine().Extract(row.session, row.indices, options, token, callbacks);
        EXPECT_EQ(error.code, ArchiveErrorCode::InvalidArgument) << row.name;
        EXPECT_EQ(error.message, row.message) << row.name;
    }
}

TEST_F(ExtractTest, AThrowingCallbackIsReportedNotSwallowed) {
    WriteFile(dir / "a.bin", RandomBytes(100000, 9));
    Make7zz(dir.Path(), "a.7z", {"a.bin"});
    OpenOrFail(dir / "a.7z");
    // The exception's text becomes the error message, with the code Internal.
    callbacks.onProgress = [](const TaskProgress&) { throw std::runtime_error("progress sink failed"); };
    const ArchiveError error = ExtractTo(out);
    EXPECT_EQ(error.code, ArchiveErrorCode::Internal) << Describe(error);
    EXPECT_EQ(error.message, L"progress sink failed");
}

TEST_F(ExtractTest, ProgressNamesTheCurrentItem) {
    WriteFile(dir / "a.bin", RandomBytes(300000, 9));
    Make7zz(dir.Path(), "a.7z", {"a.bin"});
    OpenOrFail(dir / "a.7z");
    std::vector<TaskProgress> reports;
    callbacks.onProgress = [&](const TaskProgress& progress) { reports.push_back(progress); };
    // The last report must name the item and show completed bytes equal to total bytes.
    ASSERT_TRUE(ExtractTo(out).Ok());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().currentItem, L"a.bin");
    EXPECT_EQ(reports.back().completedBytes, reports.back().totalBytes);
}

}  // namespace
