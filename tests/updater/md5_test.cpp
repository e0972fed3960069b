/*
 * Checks FileMd5Hex and NormalizeMd5. FileMd5Hex returns a file's MD5 as 32 lower-case hex digits,
 * or an empty string for a file that can't be read. NormalizeMd5 turns a digest written with
 * separators and capitals into that same form.
 */
#include "updater/md5.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

TEST(UpdaterMd5, FileDigestIsLowerCaseHex) {
    PelkTest::TempDir folder;
    PelkTest::WriteFile(folder / "empty", "");
    PelkTest::WriteFile(folder / "abc", "abc");
    EXPECT_EQ(PelkUpdater::FileMd5Hex(folder / "empty"), L"d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(PelkUpdater::FileMd5Hex(folder / "abc"), L"900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(PelkUpdater::FileMd5Hex(folder / "missing"), L"");
}

TEST(UpdaterMd5, DigestOfManyChunksMatchesTheOpensslCommand) {
    PelkTest::TempDir folder;
    std::string content;
    for (int i = 0; i < 200000; ++i)
        content += static_cast<char>(i * 7 + i / 256);
    PelkTest::WriteFile(folder / "big", content);
    const auto result = PelkTest::RunProcess({"openssl", "dgst", "-md5", "-r", (folder / "big").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // With -r, openssl prints the digest first, so its first 32 characters are the hex digest;
    // each ASCII char is then widened one by one.
    const std::string expected = result.out.substr(0, 32);
    EXPECT_EQ(PelkUpdater::FileMd5Hex(folder / "big"), std::wstring(expected.begin(), expected.end()));
}

TEST(UpdaterMd5, NormalizingDropsSeparatorsAndCase) {
    // Spaces, dashes, tabs and CR/LF are removed and capitals lowered, leaving the bare 32-digit
    // form.
    EXPECT_EQ(PelkUpdater::NormalizeMd5(L" 9001-5098\t3CD2\r\n4FB0-D696 3F7D28E17F72 "),
              L"900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(PelkUpdater::NormalizeMd5(L""), L"");
}

}  // namespace
