/*
 * Tests reading the small program icon: the product's icon is found beside its program, icon files
 * are decoded at a wanted size with their transparency, broken files are refused, and a decoded
 * icon is drawn into a 32-bit bitmap with premultiplied alpha.
 */
#include "platform/shell/programicon.h"

#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using namespace Platform;

// A one-entry icon file: `size` pixels, `bits` per pixel, every pixel `bgra`, an AND mask of `mask`.
std::string IconFile(int size, int bits, UInt32 bgra, unsigned char mask) {
    // The entry is a 40-byte bitmap header: header size, width, and a height doubled for the
    // colour image plus the AND mask, then one plane at byte 12 and the bit count at byte 14.
    std::string entry(40, '\0');
    const Int32 header[] = {40, size, size * 2};
    std::memcpy(entry.data(), header, sizeof header);
    entry[12] = 1;
    entry[14] = static_cast<char>(bits);
    // Rows are padded to 4 bytes: 16 pixels at 24 bits are 384 bits, giving 48 bytes.
    const size_t stride = ((static_cast<size_t>(size) * bits + 31) / 32) * 4;
    for (int y = 0; y < size; ++y) {
        std::string row(stride, '\0');
        for (int x = 0; x < size; ++x)
            std::memcpy(row.data() + x * (bits / 8), &bgra, bits / 8);
        entry += row;
    }
    // The AND mask has one bit per pixel in rows padded to 32 bits: 4 bytes a row for 16 pixels,
    // 64 bytes in all.
    entry += std::string(((size + 31) / 32) * 4 * size, static_cast<char>(mask));
    // Icon directory header: reserved 0, type 1, one entry.
    std::string file("\0\0\1\0\1\0", 6);
    const unsigned char directory[16] = {static_cast<unsigned char>(size),
                                         static_cast<unsigned char>(size),
                                         0,
                                         0,
                                         1,
                                         0,
                                         static_cast<unsigned char>(bits),
                                         0};
    file.append(reinterpret_cast<const char*>(directory), 16);
    const UInt32 sizeAndOffset[] = {static_cast<UInt32>(entry.size()), 22};
    // The entry's size and its offset 22, the 6-byte header plus the 16-byte entry, fill the last
    // 8 bytes of the directory entry.
    std::memcpy(file.data() + 6 + 8, sizeAndOffset, sizeof sizeAndOffset);
    return file + entry;
}

TEST(ProgramIcon, TheProductIconHasASmallEntry) {
    const auto icon = SmallProgramIcon(PelkTest::BinaryFolder() / "PelkCompress");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 16);
    EXPECT_EQ(icon->pixels[0] >> 24, 0u) << "transparent corner";
    EXPECT_EQ(icon->pixels[8 * 16 + 3] >> 24, 255u) << "opaque body";
    EXPECT_FALSE(SmallProgramIcon(PelkTest::BinaryFolder() / "pelkarc")) << "a program without an icon file";
}

TEST(ProgramIcon, DecodesTheEntryKindsAndRefusesBrokenFiles) {
    auto opaque = DecodeIcon(IconFile(16, 32, 0x80112233, 0), 16);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->pixels[5], 0x80112233u) << "32 bits: the alpha channel";
    auto masked = DecodeIcon(IconFile(16, 24, 0x00445566, 0xFF), 16);
    ASSERT_TRUE(masked);
    // A mask of all ones marks every pixel transparent, so alpha is 0 while the colour stays.
    EXPECT_EQ(masked->pixels[5], 0x00445566u) << "24 bits: the AND mask makes it transparent";
    // A 32-pixel entry is scaled to the asked 16; pixel 255 is the last one.
    auto scaled = DecodeIcon(IconFile(32, 32, 0xFF010203, 0), 16);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width, 16);
    EXPECT_EQ(scaled->pixels[255], 0xFF010203u);
    const std::string whole = IconFile(16, 32, 0xFF000000, 0);
    // The cuts fall in the icon header, the directory entry, the bitmap header and the last byte
    // of the mask.
    for (size_t cut : {size_t{0}, size_t{5}, size_t{21}, size_t{60}, whole.size() - 1})
        EXPECT_FALSE(DecodeIcon(whole.substr(0, cut), 16)) << "cut at " << cut;

    HBITMAP bitmap = CreateDibSection32(16, 16);
    DrawIconInto(bitmap, *opaque);
    // Alpha 0x80 scales each colour channel by about half: 0x11, 0x22 and 0x33 become 0x08, 0x11
    // and 0x19.
    EXPECT_EQ(bitmap->pixels[5], 0x80081119u) << "blended over transparency: premultiplied";
    DeleteObject(bitmap);
}

}  // namespace
