/*
 * Tests the drop-file block: a DROPFILES header followed by a list of NUL-ended names closed by
 * one more NUL. Blocks built here are wide; blocks from elsewhere may be wide or byte lists read
 * as UTF-8, and reading must stay inside the block whatever its header says. DragQueryFileW reads
 * the same block by index.
 */
#include "platform/com/hdrop.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;
using Paths = std::vector<std::wstring>;

// A block with the given header and raw list bytes, as another program may hand one over.
HGLOBAL RawBlock(DROPFILES header, const std::string& list) {
    // The list is always written right after the header, whatever its pFiles says, so a header can
    // point past or into it.
    HGLOBAL block = Com::GlobalAllocZeroed(sizeof header + list.size());
    auto* data = static_cast<unsigned char*>(Com::GlobalLock(block));
    std::memcpy(data, &header, sizeof header);
    std::memcpy(data + sizeof header, list.data(), list.size());
    return block;
}

TEST(Hdrop, BuildsTheWideLayoutAndReadsItBack) {
    const Paths paths = {L"/tmp/文件\U0001F600.txt", L"", L"/tmp/raw\xEFFF", L"/tmp/folder"};
    HGLOBAL block = Com::BuildHdrop(paths);
    ASSERT_NE(block, nullptr);
    const auto* data = static_cast<const unsigned char*>(Com::GlobalLock(block));
    DROPFILES header{};
    std::memcpy(&header, data, sizeof header);
    // The list starts right after the 20-byte header.
    EXPECT_EQ(header.pFiles, 20u);
    EXPECT_EQ(header.fWide, 1);
    const std::u16string expected = u"/tmp/文件\U0001F600.txt\0/tmp/raw\xEFFF\0/tmp/folder\0\0"s;
    // Two bytes per UTF-16 unit: the emoji takes two units, and each name and the list's end take
    // one NUL unit.
    ASSERT_EQ(Com::GlobalSize(block), 20 + 2 * expected.size());
    EXPECT_EQ(std::memcmp(data + 20, expected.data(), 2 * expected.size()), 0)
        << "UTF-16 with a surrogate pair, the empty path skipped, the list ended by a second NUL";
    EXPECT_EQ(Com::HdropPaths(block), (Paths{paths[0], paths[2], paths[3]}))
        << "a name byte that is not UTF-8 survives the trip";
    Com::GlobalFree(block);
    // A list with no non-empty path builds no block at all.
    EXPECT_EQ(Com::BuildHdrop({L"", L""}), nullptr);
}

TEST(Hdrop, ForeignBlocksAreReadWithinTheirBounds) {
    const struct {
        const char* name;
        DROPFILES header;
        std::string list;
        Paths expected;
    } rows[] = {
        {"ansi list is UTF-8",
         {20, 0, 0, 0, 0},
         std::string("/a/\xE4\xB8\xAD\0/b\0\0", 11),
         {L"/a/中", L"/b"}},
        {"offset past the end", {4000, 0, 0, 0, 1}, std::string("/\0\0\0", 4), {}},
        {"unterminated last name is dropped", {20, 0, 0, 0, 0}, std::string("/a\0/cut", 7), {L"/a"}},
        {"odd offset", {21, 0, 0, 0, 1}, std::string("x/\0a\0\0\0\0\0", 9), {L"/a"}},
        {"empty list", {20, 0, 0, 0, 1}, std::string("\0\0", 2), {}},
    };
    // The header values are pFiles, the point, fNC and fWide. With pFiles 21 the wide list starts
    // one byte after x: the pairs (/,0) and (a,0) give /a, then two NUL units end the name and the
    // list; with pFiles 4000, beyond the block, nothing is read.
    for (const auto& row : rows) {
        HGLOBAL block = RawBlock(row.header, row.list);
        EXPECT_EQ(Com::HdropPaths(block), row.expected) << row.name;
        Com::GlobalFree(block);
    }
    // Eight bytes are fewer than the 20-byte header.
    HGLOBAL tiny = Com::GlobalAllocZeroed(8);
    EXPECT_TRUE(Com::HdropPaths(tiny).empty()) << "shorter than its header";
    Com::GlobalFree(tiny);
    EXPECT_TRUE(Com::HdropPaths(nullptr).empty());
}

TEST(Hdrop, DragQueryFileCountsMeasuresAndTruncates) {
    HGLOBAL block = Com::BuildHdrop({L"/tmp/first.txt", L"/z"});
    // Index 0xFFFFFFFF asks for the count; a null buffer asks for a name's length without its NUL,
    // here 14 for /tmp/first.txt.
    EXPECT_EQ(DragQueryFileW(block, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW(block, 0, nullptr, 0), 14u);
    wchar_t buffer[6];
    // A 6-unit buffer takes 5 characters and the NUL, and the call returns the 5 copied.
    EXPECT_EQ(DragQueryFileW(block, 0, buffer, 6), 5u);
    EXPECT_EQ(std::wstring(buffer), L"/tmp/");
    EXPECT_EQ(DragQueryFileW(block, 1, buffer, 6), 2u);
    EXPECT_EQ(std::wstring(buffer), L"/z");
    // An index past the last name returns 0.
    EXPECT_EQ(DragQueryFileW(block, 2, buffer, 6), 0u);
    Com::GlobalFree(block);
}

}  // namespace
