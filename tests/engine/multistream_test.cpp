/*
 * Tests OpenVolumeSet, which joins set.bin.001, .002 and so on into one input stream of 4 + 3 + 2
 * = 9 bytes. A read stops at the end of the current volume, and Seek takes origins 0, 1 and 2 for
 * start, current and end.
 */
#include "engine/multistream.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;

class MultiStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        PelkTest::WriteFile(dir / "set.bin.001", "AAAA");
        PelkTest::WriteFile(dir / "set.bin.002", "BBB");
        PelkTest::WriteFile(dir / "set.bin.003", "CC");
    }
    std::string ReadOnce(IInStream* stream, UInt32 size) {
        std::string buffer(size, '\0');
        UInt32 read = 0;
        EXPECT_EQ(stream->Read(buffer.data(), size, &read), S_OK);
        buffer.resize(read);
        return buffer;
    }
    PelkTest::TempDir dir;
};

// The 100-byte reads return only what is left in the current volume.
TEST_F(MultiStreamTest, ReadsNeverCrossAVolumeBoundary) {
    auto stream = OpenVolumeSet(dir / "set.bin.001");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->TotalLength(), 9u);
    UInt64 position = 0;
    ASSERT_EQ(stream->Seek(2, 0, &position), S_OK);
    EXPECT_EQ(ReadOnce(stream.Get(), 100), "AA");
    EXPECT_EQ(ReadOnce(stream.Get(), 100), "BBB");
    EXPECT_EQ(ReadOnce(stream.Get(), 1), "C");
    // Counting back 8 from the end at 9 lands on position 1, inside the first volume.
    ASSERT_EQ(stream->Seek(-8, 2, &position), S_OK);
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(ReadOnce(stream.Get(), 3), "AAA") << "a backward seek finds the right volume";
}

TEST_F(MultiStreamTest, SeekRulesAtTheEdges) {
    auto stream = OpenVolumeSet(dir / "set.bin.001");
    ASSERT_TRUE(stream);
    UInt64 position = 0;
    ASSERT_EQ(stream->Seek(3, 0, &position), S_OK);
    // A negative absolute position is refused and the position stays at 3.
    EXPECT_EQ(stream->Seek(-1, 0, &position), static_cast<HRESULT>(0x80070083));
    EXPECT_EQ(stream->Seek(0, 1, &position), S_OK);
    EXPECT_EQ(position, 3u) << "a refused seek leaves the position";
    EXPECT_EQ(stream->Seek(0, 3, &position), STG_E_INVALIDFUNCTION);
    ASSERT_EQ(stream->Seek(50, 0, &position), S_OK);
    EXPECT_EQ(ReadOnce(stream.Get(), 10), "") << "past the end reads nothing";
}

TEST_F(MultiStreamTest, AGapEndsTheSet) {
    // With .002 gone the set ends after .001, even though .003 still exists.
    std::filesystem::remove(dir / "set.bin.002");
    auto stream = OpenVolumeSet(dir / "set.bin.001");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->VolumeCount(), 1u);
    EXPECT_EQ(stream->TotalLength(), 4u);
    EXPECT_FALSE(OpenVolumeSet(dir / "none.bin.001"));
}

TEST(VolumeSuffix, GrowsPastThreeDigits) {
    EXPECT_EQ(VolumeSuffix(1), L".001");
    EXPECT_EQ(VolumeSuffix(999), L".999");
    // Three digits is a minimum width, so 1000 gets four digits.
    EXPECT_EQ(VolumeSuffix(1000), L".1000");
}

}  // namespace
