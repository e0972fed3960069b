// The items of an opened archive, kept compactly: a record of numbers per item, the paths packed
// one after another in large blocks of text, and each distinct method text once. An ArchiveItem is
// made when one is asked for, so callers read items as before, while a list of a million items
// takes about 80 bytes an item instead of the 220 two wide strings of its own each would need.
//
// Paths are kept in an extended UTF-8: every wide character is encoded on its own, so any wide
// text the library or a legacy decoder gives (unpaired surrogates, characters past U+10FFFF)
// comes back unchanged; ASCII takes a byte a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/archivetypes.h"

namespace PelkArchive {

// Everything of an ArchiveItem but its texts.
struct ItemRecord {
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    std::uint64_t modified = 0;    // FILETIME ticks
    std::uint64_t pathStart = 0;   // block << 32 | offset in the block
    std::uint32_t pathLength = 0;  // bytes
    std::uint32_t index = 0;
    std::uint32_t attributes = 0;
    std::uint32_t crc = 0;
    std::uint32_t method = 0;  // number of the method text (ItemList::MethodText)
    bool isDirectory = false;
    bool isEncrypted = false;
};

class ItemList {
public:
    // Reads like a container of ArchiveItem values: each is made when the iterator is read.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ArchiveItem;
        using difference_type = std::ptrdiff_t;
        using reference = ArchiveItem;
        struct Arrow {
            ArchiveItem item;
            const ArchiveItem* operator->() const { return &item; }
        };
        using pointer = Arrow;

        Iterator(const ItemList* list, size_t position) : list_(list), position_(position) {}
        ArchiveItem operator*() const { return (*list_)[position_]; }
        Arrow operator->() const { return {(*list_)[position_]}; }
        Iterator& operator++() {
            ++position_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++position_;
            return before;
        }
        bool operator==(const Iterator& other) const { return position_ == other.position_; }
        bool operator!=(const Iterator& other) const { return position_ != other.position_; }

    private:
        const ItemList* list_;
        size_t position_;
    };

    ItemList();
    explicit ItemList(const std::vector<ArchiveItem>& items);
    ItemList(ItemList&&) noexcept;
    ItemList& operator=(ItemList&&) noexcept;
    ~ItemList();

    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    ArchiveItem operator[](size_t position) const;
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, records_.size()}; }

    void reserve(size_t count) { records_.reserve(count); }
    void push_back(const ArchiveItem& item);
    // Replaces the path of the item at `position`; the old text's bytes stay unused in their block.
    void SetPath(size_t position, std::wstring_view path);

    // Parts of an item without making all of it.
    const ItemRecord& Record(size_t position) const { return records_[position]; }
    std::string_view PathText(size_t position) const;  // in the list's UTF-8
    std::wstring Path(size_t position) const { return WideFromItemText(PathText(position)); }
    const std::wstring& MethodText(std::uint32_t method) const { return methods_[method]; }
    size_t MethodCount() const { return methods_.size(); }

    static std::string ItemTextFromWide(std::wstring_view text);
    static std::wstring WideFromItemText(std::string_view text);

private:
    std::uint64_t Reserve(size_t length);
    std::uint32_t MethodNumber(const std::wstring& method);

    std::vector<ItemRecord> records_;
    // Texts never move once stored: a full block is left as it is and a new one begun, so no
    // growth ever copies the paths or holds twice their size.
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t blockUsed_ = 0;
    size_t blockSize_ = 0;
    std::vector<std::wstring> methods_;  // [0] is ""
    std::unordered_map<std::wstring, std::uint32_t> methodNumbers_;
};

}  // namespace PelkArchive
