/*
 * Reads the icon file beside a program and keeps the directory entries whose byte ranges fit in
 * the file. It orders them by nearness to the wanted size and decodes the first one that passes
 * the bitmap checks into top-down pixels, scaled by nearest neighbour. DrawIconInto then blends
 * such an image onto a menu bitmap.
 */
#include "platform/shell/programicon.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Platform {

namespace {

constexpr size_t kMaximumIconFile = 4 << 20;

struct DirectoryEntry {
    int width;
    int height;
    size_t offset;
    size_t size;
};

template <typename Number>
Number ReadAt(std::string_view bytes, size_t at) {
    Number value{};
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

std::vector<DirectoryEntry> ReadDirectory(std::string_view file) {
    std::vector<DirectoryEntry> entries;
    // Reserved word 0 and type 1 mark an icon file; anything else gives an empty directory, which
    // DecodeIcon answers with nothing.
    if (file.size() < 6 || ReadAt<UInt16>(file, 0) != 0 || ReadAt<UInt16>(file, 2) != 1) return entries;
    const UInt16 count = ReadAt<UInt16>(file, 4);
    // Entries are 16 bytes after the 6-byte header, and reading stops at the first one the file
    // cuts short: a 38-byte file yields at most 2.
    for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= file.size(); ++i) {
        const size_t at = 6 + 16 * i;
        const int width = static_cast<unsigned char>(file[at]);
        const int height = static_cast<unsigned char>(file[at + 1]);
        // A stored width or height of 0 means 256; the data size is at byte 8 and its offset at
        // byte 12.
        DirectoryEntry entry{width ? width : 256, height ? height : 256, ReadAt<UInt32>(file, at + 12),
                             ReadAt<UInt32>(file, at + 8)};
        // Written as size <= file size - offset so that a huge offset plus size cannot wrap
        // around.
        if (entry.offset <= file.size() && entry.size <= file.size() - entry.offset) entries.push_back(entry);
    }
    return entries;
}

// A device-independent bitmap entry: header, XOR pixels bottom-up, AND mask bottom-up.
std::optional<IconImage> DecodeBitmapEntry(std::string_view data) {
    if (data.size() < 40 || ReadAt<UInt32>(data, 0) < 40) return std::nullopt;
    const Int32 width = ReadAt<Int32>(data, 4);
    const Int32 height = ReadAt<Int32>(data, 8) / 2;  // XOR and AND halves
    const UInt16 bits = ReadAt<UInt16>(data, 14);
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || (bits != 32 && bits != 24))
        return std::nullopt;
    const size_t headerSize = ReadAt<UInt32>(data, 0);
    // Rows are padded to 4 bytes: width 16 at 24 bits gives a 48-byte XOR row and a 4-byte AND
    // row, so 16 rows need 832 bytes after the header.
    const size_t xorStride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    if (headerSize > data.size() || (xorStride + andStride) * height > data.size() - headerSize)
        return std::nullopt;
    const auto* xorRows = reinterpret_cast<const unsigned char*>(data.data() + headerSize);
    const auto* andRows = xorRows + xorStride * height;
    IconImage image{width, height, std::vector<UInt32>(static_cast<size_t>(width) * height)};
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = xorRows + xorStride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + x * (bits / 8);
            const UInt32 alpha = bits == 32 ? p[3] : 0;
            anyAlpha |= alpha != 0;
            image.pixels[y * width + x] = p[0] | (p[1] << 8) | (p[2] << 16) | (alpha << 24);
        }
    }
    // Any nonzero alpha means the entry carries its own transparency and the mask is ignored. A
    // 24-bit entry, or a 32-bit one whose alpha is all zero, goes on to the mask.
    if (anyAlpha) return image;
    // No alpha channel: the AND mask says which pixels are transparent.
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = andRows + andStride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            // Mask bits start at the high bit: x = 9 tests byte 1 against 0x40.
            const bool transparent = row[x / 8] & (0x80 >> (x % 8));
            if (!transparent) image.pixels[y * width + x] |= 0xFF000000u;
        }
    }
    return image;
}

IconImage Scaled(const IconImage& image, int size) {
    if (image.width == size && image.height == size) return image;
    IconImage scaled{size, size, std::vector<UInt32>(static_cast<size_t>(size) * size)};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            scaled.pixels[y * size + x] =
                image.pixels[(y * image.height / size) * image.width + x * image.width / size];
    return scaled;
}

// Exact size first, then the smallest larger, then the largest smaller.
bool Nearer(const DirectoryEntry& a, const DirectoryEntry& b, int size) {
    const auto rank = [size](const DirectoryEntry& e) {
        // Larger widths rank 2 to 257 and smaller ones 744 to 999, so any larger entry beats any
        // smaller. For size 16, widths 16, 32, 48 and 8 rank 0, 33, 49 and 992. Only the width is
        // ranked.
        return e.width == size ? 0 : e.width > size ? 1 + e.width : 1000 - e.width;
    };
    return rank(a) < rank(b);
}

UInt32 Channel(UInt32 pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

}  // namespace

std::optional<IconImage> DecodeIcon(std::string_view file, int size) {
    auto entries = ReadDirectory(file);
    // stable_sort keeps file order among equal ranks, so of two entries of the same width the
    // earlier one is tried first.
    std::stable_sort(entries.begin(), entries.end(),
                     [size](const DirectoryEntry& a, const DirectoryEntry& b) { return Nearer(a, b, size); });
    for (const auto& entry : entries) {
        if (auto image = DecodeBitmapEntry(file.substr(entry.offset, entry.size)))
            return Scaled(*image, size);
    }
    return std::nullopt;
}

std::optional<IconImage> SmallProgramIcon(const std::filesystem::path& program) {
    if (program.empty()) return std::nullopt;
    std::ifstream stream(program.native() + ".ico", std::ios::binary);
    if (!stream) return std::nullopt;
    std::string file;
    // One byte beyond the limit is requested, so an oversized file shows up as a count above the
    // limit instead of being decoded cut short.
    file.resize(kMaximumIconFile + 1);
    stream.read(file.data(), static_cast<std::streamsize>(file.size()));
    file.resize(static_cast<size_t>(stream.gcount()));
    if (file.size() > kMaximumIconFile) return std::nullopt;
    return DecodeIcon(file, kSmallIconSize);
}

void DrawIconInto(HBITMAP bitmap, const IconImage& icon) {
    if (!bitmap) return;
    const int width = std::min(bitmap->width, icon.width);
    const int height = std::min(bitmap->height, icon.height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const UInt32 source = icon.pixels[y * icon.width + x];
            UInt32& target = bitmap->pixels[static_cast<size_t>(y) * bitmap->width + x];
            const UInt32 alpha = Channel(source, 24);
            UInt32 result = 0;
            for (int shift : {0, 8, 16}) {
                const UInt32 value =
                    (Channel(source, shift) * alpha + Channel(target, shift) * (255 - alpha)) / 255;
                result |= value << shift;
            }
            // Alpha 128 over a zero-filled target gives colour source × 128 / 255 and alpha 128,
            // which is a premultiplied result.
            const UInt32 outAlpha = alpha + Channel(target, 24) * (255 - alpha) / 255;
            target = result | (outAlpha << 24);
        }
    }
}

}  // namespace Platform
