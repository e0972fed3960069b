#include "engine/itemlist.h"

#include <algorithm>

namespace PelkArchive {

namespace {

// Large enough that a million paths take a few dozen blocks, small enough that the unused end of
// the last one does not matter.
constexpr size_t kBlockSize = size_t{1} << 20;

// Lead byte and continuation count of the extended UTF-8: the usual forms up to four bytes, then
// the historical five- and six-byte forms and a seven-byte one, so that every 32-bit value fits.
int ContinuationBytes(std::uint32_t c) {
    if (c < 0x800) return 1;
    if (c < 0x10000) return 2;
    if (c < 0x200000) return 3;
    if (c < 0x4000000) return 4;
    if (c < 0x80000000) return 5;
    return 6;
}

size_t EncodedLength(std::wstring_view text) {
    size_t length = text.size();
    for (const wchar_t character : text) {
        const auto c = static_cast<std::uint32_t>(character);
        if (c >= 0x80) length += static_cast<size_t>(ContinuationBytes(c));
    }
    return length;
}

void Encode(std::wstring_view text, char* out) {
    for (const wchar_t character : text) {
        const auto c = static_cast<std::uint32_t>(character);
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        const int following = ContinuationBytes(c);
        // 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE: one more leading one bit for each continuation byte.
        const auto lead = static_cast<std::uint8_t>(0xFF00u >> (following + 1));
        *out++ = static_cast<char>(lead | (following < 6 ? c >> (6 * following) : 0));
        for (int shift = 6 * (following - 1); shift >= 0; shift -= 6)
            *out++ = static_cast<char>(0x80 | ((c >> shift) & 0x3F));
    }
}

}  // namespace

ItemList::ItemList() : methods_{std::wstring()} {
    methodNumbers_.emplace(std::wstring(), 0);
}

ItemList::ItemList(const std::vector<ArchiveItem>& items) : ItemList() {
    reserve(items.size());
    for (const ArchiveItem& item : items)
        push_back(item);
}

ItemList::ItemList(ItemList&&) noexcept = default;
ItemList& ItemList::operator=(ItemList&&) noexcept = default;
ItemList::~ItemList() = default;

ArchiveItem ItemList::operator[](size_t position) const {
    const ItemRecord& record = records_[position];
    ArchiveItem item;
    item.index = record.index;
    item.path = Path(position);
    item.size = record.size;
    item.packedSize = record.packedSize;
    item.attributes = record.attributes;
    item.crc = record.crc;
    item.modified = record.modified;
    item.method = methods_[record.method];
    item.isDirectory = record.isDirectory;
    item.isEncrypted = record.isEncrypted;
    return item;
}

void ItemList::push_back(const ArchiveItem& item) {
    ItemRecord& record = records_.emplace_back();
    record.index = item.index;
    record.size = item.size;
    record.packedSize = item.packedSize;
    record.attributes = item.attributes;
    record.crc = item.crc;
    record.modified = item.modified;
    record.method = MethodNumber(item.method);
    record.isDirectory = item.isDirectory;
    record.isEncrypted = item.isEncrypted;
    SetPath(records_.size() - 1, item.path);
}

void ItemList::SetPath(size_t position, std::wstring_view path) {
    const size_t length = EncodedLength(path);
    records_[position].pathStart = Reserve(length);
    records_[position].pathLength = static_cast<std::uint32_t>(length);
    Encode(path, blocks_.back().get() + (records_[position].pathStart & 0xFFFFFFFFu));
}

std::string_view ItemList::PathText(size_t position) const {
    const ItemRecord& record = records_[position];
    const char* block = blocks_[record.pathStart >> 32].get();
    return {block + (record.pathStart & 0xFFFFFFFFu), record.pathLength};
}

// Room for `length` bytes at the end of the last block (a new one when they do not fit).
std::uint64_t ItemList::Reserve(size_t length) {
    if (blocks_.empty() || blockSize_ - blockUsed_ < length) {
        blockSize_ = std::max(kBlockSize, length);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
        blockUsed_ = 0;
    }
    const std::uint64_t start = (static_cast<std::uint64_t>(blocks_.size() - 1) << 32) | blockUsed_;
    blockUsed_ += length;
    return start;
}

std::uint32_t ItemList::MethodNumber(const std::wstring& method) {
    // Items mostly share a handful of methods, and neighbours the same one.
    if (records_.size() > 1) {
        const std::uint32_t previous = records_[records_.size() - 2].method;
        if (methods_[previous] == method) return previous;
    }
    const auto [it, added] = methodNumbers_.emplace(method, static_cast<std::uint32_t>(methods_.size()));
    if (added) methods_.push_back(method);
    return it->second;
}

std::string ItemList::ItemTextFromWide(std::wstring_view text) {
    std::string bytes(EncodedLength(text), '\0');
    Encode(text, bytes.data());
    return bytes;
}

std::wstring ItemList::WideFromItemText(std::string_view text) {
    std::wstring wide(text.size(), L'\0');  // never fewer bytes than characters
    wchar_t* out = wide.data();
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[i++]);
        if (lead < 0x80) {
            *out++ = static_cast<wchar_t>(lead);
            continue;
        }
        int following = 1;
        while (following < 6 && (lead & (0x40 >> following)))
            ++following;
        std::uint32_t c = following < 6 ? lead & (0x3F >> following) : 0;
        for (int k = 0; k < following && i < text.size(); ++k)
            c = (c << 6) | (static_cast<std::uint8_t>(text[i++]) & 0x3F);
        *out++ = static_cast<wchar_t>(c);
    }
    wide.resize(static_cast<size_t>(out - wide.data()));
    return wide;
}

}  // namespace PelkArchive
