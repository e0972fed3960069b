/*
 * Checks MatchListedItem, which pairs a decoded entry name with a listed item at or after position
 * `next`. It passes over items the decoder did not give, treats a trailing slash or a backslash as
 * a separator, compares case exactly, and returns no match when no later item agrees.
 */
#include "engine/libarchive/entrymatch.h"

#include <gtest/gtest.h>

namespace {

using namespace PelkArchive;

ItemList Listing(std::initializer_list<const wchar_t*> paths) {
    ItemList items;
    for (const wchar_t* path : paths) {
        ArchiveItem item;
        item.index = static_cast<std::uint32_t>(items.size());
        item.path = path;
        items.push_back(item);
    }
    return items;
}

TEST(EntryMatch, PairsByPositionConfirmedByName) {
    // dir/b.txt is listed twice, at indices 2 and 3, so only `next` tells them apart.
    const auto items = Listing({L"a.txt", L"dir", L"dir/b.txt", L"dir/b.txt", L"c.txt"});
    const struct {
        const char* name;
        std::uint32_t next;
        const wchar_t* decoded;
        std::optional<std::uint32_t> expected;
    } rows[] = {
        {"the next item", 0, L"a.txt", 0},
        {"a folder with a trailing slash", 1, L"dir/", 1},
        {"backslashes separate too", 2, L"dir\\b.txt", 2},
        {"a repeated name pairs with the next one", 3, L"dir/b.txt", 3},
        {"an item the decoder does not give is passed over", 1, L"c.txt", 4},
        {"an entry the listing lacks", 0, L"zzz.txt", std::nullopt},
        {"an item before the position is not taken again", 3, L"a.txt", std::nullopt},
        {"an unnamed entry takes the next item", 2, L"", 2},
        {"past the end of the listing", 5, L"c.txt", std::nullopt},
        {"names differ in case", 0, L"A.TXT", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MatchListedItem(items, row.next, row.decoded), row.expected) << row.name;
}

}  // namespace
