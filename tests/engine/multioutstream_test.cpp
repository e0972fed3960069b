/*
 * Tests CMultiOutStream, which writes one logical stream across numbered volumes after a prefix.
 * Each volume is first written under a temporary name and is renamed to its final name once it is
 * full and outside the restricted range, or at FinalFlush. Destroying the stream before FinalFlush
 * removes every volume. An existing final name makes the write fail without touching that file.
 */
#include "engine/multioutstream.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using PelkTest::ReadFile;

class MultiOutStreamTest : public ::testing::Test {
protected:
    // A single size in the list serves every volume, so 10 bytes at size 4 give volumes of 4, 4
    // and 2 bytes.
    Com::ComPtr<CMultiOutStream> Make(UInt64 volumeSize) {
        return Com::ComPtr<CMultiOutStream>(
            new CMultiOutStream(dir.Path().wstring() + L"/out.", {volumeSize}));
    }
    HRESULT Write(CMultiOutStream* stream, const std::string& data) {
        UInt32 written = 0;
        return stream->Write(data.data(), static_cast<UInt32>(data.size()), &written);
    }
    PelkTest::TempDir dir;
};

TEST_F(MultiOutStreamTest, TwoAndAHalfVolumesGiveThreeFinalFiles) {
    auto stream = Make(4);
    ASSERT_EQ(Write(stream.Get(), "0123456789"), S_OK);
    EXPECT_EQ(PelkTest::FolderListing(dir.Path()),
              (std::vector<std::string>{"out.001", "out.002", "out.003.tmp"}))
        << "full volumes are finalized early, the open one keeps its temporary name";
    ASSERT_EQ(stream->FinalFlush(), S_OK);
    stream.Reset();
    EXPECT_EQ(PelkTest::FolderListing(dir.Path()),
              (std::vector<std::string>{"out.001", "out.002", "out.003"}));
    EXPECT_EQ(ReadFile(dir / "out.001") + ReadFile(dir / "out.002") + ReadFile(dir / "out.003"),
              "0123456789");
}

TEST_F(MultiOutStreamTest, RewritesInsideTheRestrictionThenFinalizes) {
    auto stream = Make(4);
    // While bytes 0 to 2 are restricted the first volume keeps its temporary name, but the
    // complete second volume is finalized at once.
    ASSERT_EQ(stream->SetRestriction(0, 2), S_OK);  // the header at the start will be rewritten
    ASSERT_EQ(Write(stream.Get(), "xxxx5678abcd"), S_OK);
    EXPECT_TRUE(std::filesystem::exists(dir / "out.001.tmp")) << "held back while restricted";
    EXPECT_TRUE(std::filesystem::exists(dir / "out.002"));
    ASSERT_EQ(stream->Seek(0, 0, nullptr), S_OK);
    ASSERT_EQ(Write(stream.Get(), "HEAD"), S_OK);
    // Clearing the restriction lets the first volume, now rewritten and full, take its final name
    // right away.
    ASSERT_EQ(stream->SetRestriction(0, 0), S_OK);
    EXPECT_TRUE(std::filesystem::exists(dir / "out.001")) << "freed and complete, so finalized";
    ASSERT_EQ(stream->FinalFlush(), S_OK);
    EXPECT_EQ(ReadFile(dir / "out.001") + ReadFile(dir / "out.002") + ReadFile(dir / "out.003"),
              "HEAD5678abcd");
    // A restriction that begins past its end is refused.
    EXPECT_EQ(stream->SetRestriction(5, 4), E_FAIL);
}

TEST_F(MultiOutStreamTest, SetSizeAndSeekBeyondTheEnd) {
    auto stream = Make(4);
    ASSERT_EQ(Write(stream.Get(), "abcdefghij"), S_OK);
    ASSERT_EQ(stream->SetSize(5), S_OK);
    // Origin 2 counts from the new end of 5, giving position 7. Writing there leaves bytes 5 and 6
    // as zeros, and the length of 8 fits in two volumes.
    ASSERT_EQ(stream->Seek(2, 2, nullptr), S_OK);  // 7, past the new end
    ASSERT_EQ(Write(stream.Get(), "Z"), S_OK);
    ASSERT_EQ(stream->FinalFlush(), S_OK);
    EXPECT_EQ(ReadFile(dir / "out.001") + ReadFile(dir / "out.002"), std::string("abcde\0\0Z", 8));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.003")) << "a volume beyond the length is removed";
    // A size that cannot be represented is refused with the HRESULT the stream returns for bad
    // seeks and sizes.
    EXPECT_EQ(stream->SetSize(static_cast<UInt64>(-1)), static_cast<HRESULT>(0x80070083));
}

TEST_F(MultiOutStreamTest, DestroyingBeforeTheFlushRemovesEveryVolume) {
    {
        auto stream = Make(4);
        ASSERT_EQ(Write(stream.Get(), "0123456789"), S_OK);
    }
    EXPECT_TRUE(PelkTest::FolderListing(dir.Path()).empty());
}

TEST_F(MultiOutStreamTest, AnExistingFinalNameIsNeverTouched) {
    PelkTest::WriteFile(dir / "out.002", "keep");
    PelkTest::WriteFile(dir / "out.001.tmp", "stale temporary");
    {
        auto stream = Make(4);
        // The write fails when it reaches the existing out.002. The stream is then destroyed
        // unflushed, so out.001 never appears.
        EXPECT_EQ(Write(stream.Get(), "0123456789"), static_cast<HRESULT>(0x800700B7));
    }
    EXPECT_EQ(ReadFile(dir / "out.002"), "keep");
    EXPECT_EQ(ReadFile(dir / "out.001.tmp"), "stale temporary") << "another temporary name was used";
    EXPECT_FALSE(std::filesystem::exists(dir / "out.001"));
}

TEST_F(MultiOutStreamTest, ZeroLastVolumeSizeIsRefused) {
    // A zero volume size is rejected in the constructor, before any file is created.
    EXPECT_THROW(CMultiOutStream(L"x.", {0}), std::invalid_argument);
}

}  // namespace
