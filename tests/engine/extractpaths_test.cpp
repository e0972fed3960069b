#include "engine/extractpaths.h"

#include <gtest/gtest.h>

#include "platform/text/utf.h"

#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;

TEST(IsSafeArchivePath, Table) {
    const struct {
        std::wstring path;
        bool safe;
    } rows[] = {
        {L"a.txt", true},   {L"dir/sub/a.txt", true}, {L"dir/./a.txt", true},
        {L"dir/", true},    {L"..a/b..", true},       {L"", false},
        {L"/a", false},     {L"\\a", false},          {L"C:a", false},
        {L"x:", false},     {L"a:b", false},          {L"a//b", false},
        {L"a\\\\b", false}, {L"..", false},           {L"a/..", false},
        {L"a/../b", false}, {L"a\\..\\b", false},     {std::wstring(L"a\0b", 3), false},
        {L"1:a", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsSafeArchivePath(row.path), row.safe) << Platform::Utf8FromWide(row.path);
}

TEST(IsWithinRoot, ComparesComponentsIgnoringCase) {
    EXPECT_TRUE(IsWithinRoot("/Data/Out/a/b", "/data/out"));
    EXPECT_TRUE(IsWithinRoot("/data/out", "/data/out"));
    EXPECT_FALSE(IsWithinRoot("/data", "/data/out"));
    EXPECT_FALSE(IsWithinRoot("/data/outside/a", "/data/out"));
}

TEST(MakeUniquePath, CountsUpFromOne) {
    PelkTest::TempDir dir;
    EXPECT_EQ(MakeUniquePath(dir / "report.txt"), dir / "report.txt");
    PelkTest::WriteFile(dir / "report.txt", "");
    EXPECT_EQ(MakeUniquePath(dir / "report.txt"), dir / "report (1).txt");
    PelkTest::WriteFile(dir / "report (1).txt", "");
    EXPECT_EQ(MakeUniquePath(dir / "report.txt"), dir / "report (2).txt");
    PelkTest::WriteFile(dir / "noext", "");
    EXPECT_EQ(MakeUniquePath(dir / "noext"), dir / "noext (1)");
}

}  // namespace
