/*
 * Checks that ItemList, built from a vector of ArchiveItem, gives every field back unchanged
 * whether it is iterated or indexed, even for paths holding any wide value. It also checks that
 * SetPath replacing one path leaves every other item as it was. Besides the items, the list
 * answers a path as narrow text, a count of distinct methods, and a method's text looked up by the
 * method field of a record.
 */
#include "engine/itemlist.h"

#include <gtest/gtest.h>

namespace {

using namespace PelkArchive;

// Each field is set so that a mix-up shows. The size 1<<40 needs more than 32 bits. packedSize and
// modified follow the index. isDirectory holds on odd indices and isEncrypted where index % 3 ==
// 1; for index 4 that gives packedSize 4, not a folder, encrypted.
ArchiveItem Item(std::uint32_t index, std::wstring path, std::wstring method) {
    ArchiveItem item;
    item.index = index;
    item.path = std::move(path);
    item.method = std::move(method);
    item.size = 1ull << 40;
    item.packedSize = index;
    item.attributes = 0x81A40020;
    item.crc = 0xCBF43926;
    item.modified = 133000000000000000ull + index;
    item.isDirectory = index % 2 == 1;
    item.isEncrypted = index % 3 == 1;
    return item;
}

// Compares all ten fields that Item sets, so a change in any one of them fails the check.
bool Same(const ArchiveItem& a, const ArchiveItem& b) {
    return a.index == b.index && a.path == b.path && a.size == b.size && a.packedSize == b.packedSize &&
           a.attributes == b.attributes && a.crc == b.crc && a.modified == b.modified &&
           a.method == b.method && a.isDirectory == b.isDirectory && a.isEncrypted == b.isEncrypted;
}

// Every wide text comes back as it went in, whatever the library or a legacy decoder made of a
// name: ASCII, CJK, a character past the BMP, unpaired surrogates, the byte escapes U+EF80..U+EFFF,
// and values no Unicode text holds.
TEST(ItemList, EveryItemComesBackAsItWasListed) {
    const std::wstring paths[] = {
        L"",
        L"docs/readme.txt",
        L"文档\\报告.docx",
        std::wstring(L"emoji-") + static_cast<wchar_t>(0x1F600),
        {static_cast<wchar_t>(0xD800), L'x', static_cast<wchar_t>(0xDC00)},
        {static_cast<wchar_t>(0xEF80), static_cast<wchar_t>(0xEFFF), L'/'},
        {static_cast<wchar_t>(0x7F), static_cast<wchar_t>(0x80), static_cast<wchar_t>(0x7FF),
         static_cast<wchar_t>(0x800), static_cast<wchar_t>(0xFFFF), static_cast<wchar_t>(0x10000),
         static_cast<wchar_t>(0x10FFFF), static_cast<wchar_t>(0x110000), static_cast<wchar_t>(0x3FFFFFF),
         static_cast<wchar_t>(0x4000000), static_cast<wchar_t>(0x7FFFFFFF), static_cast<wchar_t>(-1)},
        std::wstring(70000, L'长')};  // longer than a block of text
    std::vector<ArchiveItem> items;
    // items.size() is read before each push, so an index always equals its position. Even
    // positions get LZMA2:24 and odd ones get Deflate.
    for (const auto& path : paths)
        items.push_back(Item(static_cast<std::uint32_t>(items.size()), path,
                             items.size() % 2 ? L"Deflate" : L"LZMA2:24"));
    // The empty method of this last item is the third distinct method that MethodCount must count.
    items.push_back(Item(99, L"last", L""));
    const ItemList list(items);
    ASSERT_EQ(list.size(), items.size());
    size_t position = 0;
    for (const ArchiveItem& item : list) {
        EXPECT_TRUE(Same(item, items[position])) << position;
        ++position;
    }
    EXPECT_EQ(list.PathText(1), "docs/readme.txt") << "ASCII is kept a byte a character";
    EXPECT_EQ(list.MethodCount(), 3u) << "each method once: the empty one, LZMA2:24 and Deflate";
    // Record(0).method is the stored method field of item 0, which was built with LZMA2:24.
    EXPECT_EQ(list.MethodText(list.Record(0).method), L"LZMA2:24");
}

// The same item is renamed twice, first to a non-ASCII name and then to an ASCII one, so the
// second SetPath must fully replace the first.
TEST(ItemList, APathReplacedLeavesTheOthersAlone) {
    ItemList list(std::vector<ArchiveItem>{Item(0, L"a.txt", L"Store"), Item(1, L"b.txt", L"Store")});
    list.SetPath(0, L"读.txt");
    list.SetPath(0, L"again.txt");
    EXPECT_EQ(list[0].path, L"again.txt");
    EXPECT_EQ(list[1].path, L"b.txt");
    EXPECT_TRUE(Same(list[0], Item(0, L"again.txt", L"Store")));
    // Searching with find_if over begin()..end() shows that the list's iterators work with
    // standard algorithms.
    const auto found =
        std::find_if(list.begin(), list.end(), [](const ArchiveItem& item) { return item.index == 1; });
    ASSERT_NE(found, list.end());
    EXPECT_EQ(found->path, L"b.txt");
}

}  // namespace
