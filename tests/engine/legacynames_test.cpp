// Names stored as bytes in a legacy encoding: what an archive lists and the tree extraction writes,
// for archives as Windows systems of several languages and older Linux systems write them.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>

#include "engine/archiveengine.h"
#include "platform/text/utf.h"
#include "tests/support/fixtures.h"
#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using namespace PelkTest;
using Files = std::vector<std::pair<std::string, std::string>>;

// The bytes of each UTF-8 text in Python's codec `codec` ("raw" keeps the bytes as they are).
std::vector<std::string> Encoded(const std::vector<std::string>& texts, const std::string& codec) {
    if (codec == "raw") return texts;
    std::vector<std::string> argv = {"python3", "-c",
                                     "import os, sys\n"
                                     "for text in sys.argv[2:]:\n"
                                     "    sys.stdout.buffer.write(text.encode(sys.argv[1]) + b'\\0')\n",
                                     codec};
    argv.insert(argv.end(), texts.begin(), texts.end());
    const ProcessResult result = RunProcess(argv);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> bytes;
    for (size_t start = 0; start < result.out.size();) {
        const size_t end = result.out.find('\0', start);
        bytes.push_back(result.out.substr(start, end - start));
        start = end + 1;
    }
    return bytes;
}

enum class Maker { Zip, ZipFlaggedUtf8, Tar, Cpio, SevenZip };

void MakeArchive(Maker maker, const std::filesystem::path& archive, const std::vector<std::string>& names) {
    switch (maker) {
        case Maker::Zip:
            return MakeZipWithRawNames(archive, names);
        case Maker::ZipFlaggedUtf8:
            return MakeZipWithRawNames(archive, names, true);
        case Maker::Tar:
            return MakeTarWithRawNames(archive, names);
        case Maker::Cpio:
        case Maker::SevenZip: {
            const auto source = archive.parent_path() / "src";
            for (const auto& name : names)
                WriteFile(source / name, "data");
            if (maker == Maker::SevenZip) return Make7zz(source, "../" + archive.filename().string(), names);
            std::vector<std::string> argv = {
                "sh", "-c", "out=$1; shift; printf '%s\\n' \"$@\" | cpio --quiet -o -H newc > \"$out\"", "sh",
                archive.string()};
            argv.insert(argv.end(), names.begin(), names.end());
            RunOrFail(argv, source);
            return;
        }
    }
}

struct Case {
    const char* name;
    Maker maker;
    const char* codec;               // how the names are stored
    std::vector<std::string> names;  // UTF-8, or the bytes themselves for codec "raw"
    const char* language;            // LANG while opening
    NameEncoding expected;
    // What is listed and written: the names themselves when empty.
    std::vector<std::string> shown = {};
};

const Case kCases[] = {
    // 誠, 運 and 會 end in the byte 0x5C; read before splitting, "運/說明.txt" is a folder and a file.
    {"GbkZipFromWindows",
     Maker::Zip,
     "gbk",
     {"文档/报告.txt", "誠信/運動會.txt", "運/說明.txt"},
     "C.UTF-8",
     NameEncoding::Gb18030},
    {"Big5Zip",
     Maker::Zip,
     "big5",
     {"中文檔案/說明文件.txt", "資料夾/會議記錄.doc"},
     "C.UTF-8",
     NameEncoding::Big5},
    // 表 ends in 0x5C in Shift_JIS too.
    {"ShiftJisZip",
     Maker::Zip,
     "cp932",
     {"表示/資料.txt", "日本語のファイル.txt", "ドキュメント/報告書.txt"},
     "C.UTF-8",
     NameEncoding::ShiftJis},
    {"ShiftJisZipOfAJapaneseUser",
     Maker::Zip,
     "cp932",
     {"表示/資料.txt"},
     "ja_JP.UTF-8",
     NameEncoding::ShiftJis},
    {"EucKrZip", Maker::Zip, "cp949", {"문서/보고서.txt", "사진/여행.jpg"}, "C.UTF-8", NameEncoding::EucKr},
    {"AsciiAndGbkZip",
     Maker::Zip,
     "gbk",
     {"readme.txt", "docs/a.txt", "文档/报告.txt"},
     "C.UTF-8",
     NameEncoding::Gb18030},
    // A4 A4 A4 E5 is 中文 in Big5, いゅ in GBK and ㄴㅵ in Korean: too short for the detector.
    {"TwoEncodingsForAChineseUser",
     Maker::Zip,
     "big5",
     {"中文.txt"},
     "zh_CN.UTF-8",
     NameEncoding::Gb18030,
     {"いゅ.txt"}},
    {"TwoEncodingsForATaiwaneseUser", Maker::Zip, "big5", {"中文.txt"}, "zh_TW.UTF-8", NameEncoding::Big5},
    {"TwoEncodingsForAKoreanUser",
     Maker::Zip,
     "big5",
     {"中文.txt"},
     "ko_KR.UTF-8",
     NameEncoding::EucKr,
     {"ㄴㅵ.txt"}},
    // Bytes no candidate decodes keep their bytes: shown escaped, written as they were.
    {"BytesNoCandidateDecodes",
     Maker::Zip,
     "raw",
     {"\xFF\xFE\x80.bin", "a\xFF.txt"},
     "C.UTF-8",
     NameEncoding::Utf8},
    // The flag says UTF-8: whatever the bytes are, they are not read as anything else.
    {"ZipFlaggedUtf8", Maker::ZipFlaggedUtf8, "raw", {"\xCE\xC4\xB5\xB5.txt"}, "C.UTF-8", NameEncoding::Utf8},
    {"GbkTar", Maker::Tar, "gbk", {"文档/报告.txt", "運/說明.txt"}, "C.UTF-8", NameEncoding::Gb18030},
    {"Utf8Tar", Maker::Tar, "utf-8", {"漢字/文件.txt", "plain.txt"}, "C.UTF-8", NameEncoding::Utf8},
    {"Utf8Cpio", Maker::Cpio, "utf-8", {"漢字.txt"}, "C.UTF-8", NameEncoding::Utf8},
    // 7z stores Unicode: the program's own names of bytes that are not UTF-8 stay those bytes.
    {"SevenZipKeepsItsNames",
     Maker::SevenZip,
     "raw",
     {"\xCE\xC4\xB5\xB5.txt"},
     "C.UTF-8",
     NameEncoding::Utf8},
    {"Cp866Zip",
     Maker::Zip,
     "cp866",
     {"Документы/Отчёт за год.txt", "Письмо.txt"},
     "C.UTF-8",
     NameEncoding::Cp866},
    {"Cp866ZipOfARussianUser", Maker::Zip, "cp866", {"Письмо.txt"}, "ru_RU.UTF-8", NameEncoding::Cp866},
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

class LegacyNamesTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case& row = GetParam();
        MakeArchive(row.maker, archive, Encoded(row.names, row.codec));
        const std::vector<std::string> shown = row.shown.empty() ? row.names : row.shown;
        for (const auto& name : shown) {
            listed.push_back(Platform::WideFromUtf8(name));
            written.emplace_back(name, "data");
        }
        std::sort(listed.begin(), listed.end());
        std::sort(written.begin(), written.end());
    }

    std::vector<std::wstring> Listed() const {
        std::vector<std::wstring> paths;
        for (const auto& item : session->items)
            paths.push_back(item.path);
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    TempDir dir;
    std::filesystem::path archive =
        dir / (std::string("names") + (GetParam().maker == Maker::Tar        ? ".tar"
                                       : GetParam().maker == Maker::Cpio     ? ".cpio"
                                       : GetParam().maker == Maker::SevenZip ? ".7z"
                                                                             : ".zip"));
    std::vector<std::wstring> listed;
    Files written;
    std::unique_ptr<ArchiveSession> session;
};

TEST_P(LegacyNamesTest, ListsAndExtractsTheNamesAsWritten) {
    const Case& row = GetParam();
    ScopedEnvironmentVariable all("LC_ALL", nullptr);
    ScopedEnvironmentVariable messages("LC_MESSAGES", nullptr);
    ScopedEnvironmentVariable lang("LANG", row.language);
    const ArchiveError opened = LoadedEngine().Open(archive, session, L"");
    ASSERT_TRUE(opened.Ok()) << Describe(opened);
    EXPECT_EQ(session->nameEncoding, row.expected);
    EXPECT_EQ(Listed(), listed);
    ExtractOptions options;
    options.destination = dir / "out";
    const ArchiveError extracted = LoadedEngine().Extract(session.get(), {}, options, {}, {});
    ASSERT_TRUE(extracted.Ok()) << Describe(extracted);
    EXPECT_EQ(FileTree(dir / "out"), written);
}

INSTANTIATE_TEST_SUITE_P(Archives, LegacyNamesTest, ::testing::ValuesIn(kCases), CaseName);

}  // namespace

namespace {

TEST(LegacyNamesPaths, DecodedNamesAreHeldToThePathRules) {
    // A name is checked as it is written, in its decoded form: "../文档.txt" read from GBK leaves
    // the destination no more than its bytes would.
    TempDir dir;
    MakeZipWithRawNames(dir / "up.zip", {"../\xCE\xC4\xB5\xB5.txt", "\xCE\xC4\xB5\xB5/ok.txt"});
    std::unique_ptr<ArchiveSession> session;
    ASSERT_TRUE(LoadedEngine().Open(dir / "up.zip", session, L"").Ok());
    EXPECT_EQ(session->nameEncoding, NameEncoding::Gb18030);
    ExtractOptions options;
    options.destination = dir / "out";
    const ArchiveError extracted = LoadedEngine().Extract(session.get(), {}, options, {}, {});
    EXPECT_EQ(extracted.code, ArchiveErrorCode::UnsafePath) << Describe(extracted);
    EXPECT_EQ(extracted.message, L"Blocked unsafe archive path: ../文档.txt");
    EXPECT_FALSE(std::filesystem::exists(dir / "文档.txt"));
}

TEST(NewZipNames, AreWrittenAsUtf8WithTheFlagInAnyLocale) {
    // Readers on every system must not have to guess: new ZIP names are UTF-8 and say so, also when
    // the character locale is not a UTF-8 one (the library already did so here; "cu" makes it sure).
    TempDir dir;
    WriteFile(dir / "src/漢字.txt", "data");
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    CompressionOptions options;
    options.format = ArchiveFormat::Zip;
    const ArchiveError created =
        LoadedEngine().Create(dir / "n.zip", {dir / "src/漢字.txt"}, options, {}, {});
    std::setlocale(LC_CTYPE, previous.c_str());
    ASSERT_TRUE(created.Ok()) << Describe(created);
    const ProcessResult peer = RunProcess({"7zz", "l", "-slt", "-bd", (dir / "n.zip").string()});
    EXPECT_NE(peer.out.find("Path = 漢字.txt\n"), std::string::npos) << peer.out;
    EXPECT_NE(peer.out.find("UTF8"), std::string::npos) << peer.out;
}

}  // namespace
