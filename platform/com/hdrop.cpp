/*
 * Writes and reads CF_HDROP blocks. BuildHdrop converts each non-empty path to UTF-16 and places
 * the NUL-ended names after a DROPFILES header. HdropPaths checks the header's offset against the
 * block size, then splits the wide or narrow names with SplitNames. DragQueryFileW answers from
 * HdropPaths, so every call parses the whole block again.
 */
#include "platform/com/hdrop.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "platform/text/utf.h"

namespace Com {

namespace {

constexpr UINT kCountQuery = 0xFFFFFFFF;

// Splits NUL-ended names until an empty one (the list's end) or the end of the units.
template <typename Char>
std::vector<std::basic_string_view<Char>> SplitNames(const Char* units, size_t count) {
    std::vector<std::basic_string_view<Char>> names;
    // start marks where the current name began; a NUL found at start is an empty name, which ends
    // the list, so "a\0b\0\0x" gives only "a" and "b".
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        if (units[i] != 0) continue;
        if (i == start) break;
        names.emplace_back(units + start, i - start);
        start = i + 1;
    }
    return names;
}

}  // namespace

HGLOBAL BuildHdrop(const std::vector<std::wstring>& paths) {
    std::u16string list;
    for (const auto& path : paths) {
        if (path.empty()) continue;
        list += Platform::Utf16FromWide(path);
        list.push_back(u'\0');
    }
    if (list.empty()) return nullptr;
    // This extra NUL closes the list after the last name's own NUL.
    list.push_back(u'\0');
    const size_t bytes = list.size() * sizeof(char16_t);
    HGLOBAL block = GlobalAllocZeroed(sizeof(DROPFILES) + bytes);
    auto* data = static_cast<unsigned char*>(GlobalLock(block));
    if (!data) return nullptr;
    // The names start right after the header (pFiles), and fWide is set so that readers take them
    // as UTF-16.
    const DROPFILES header{sizeof(DROPFILES), 0, 0, 0, 1};
    std::memcpy(data, &header, sizeof header);
    std::memcpy(data + sizeof header, list.data(), bytes);
    return block;
}

std::vector<std::wstring> HdropPaths(HGLOBAL block) {
    std::vector<std::wstring> paths;
    const auto* data = static_cast<const unsigned char*>(GlobalLock(block));
    const size_t size = GlobalSize(block);
    if (!data || size < sizeof(DROPFILES)) return paths;
    DROPFILES header{};
    std::memcpy(&header, data, sizeof header);
    // An offset equal to the size leaves zero bytes and so no names.
    if (header.pFiles > size) return paths;
    const size_t bytes = size - header.pFiles;
    if (header.fWide) {
        // Copied out: the offset need not keep the units aligned.
        std::u16string units(bytes / sizeof(char16_t), u'\0');
        std::memcpy(units.data(), data + header.pFiles, units.size() * sizeof(char16_t));
        for (auto name : SplitNames(units.data(), units.size()))
            paths.push_back(Platform::WideFromUtf16(name));
    } else {
        for (auto name : SplitNames(reinterpret_cast<const char*>(data + header.pFiles), bytes))
            paths.push_back(Platform::WideFromUtf8(name));
    }
    return paths;
}

}  // namespace Com

UINT DragQueryFileW(HDROP drop, UINT index, wchar_t* buffer, UINT size) {
    const auto paths = Com::HdropPaths(drop);
    if (index == Com::kCountQuery) return static_cast<UINT>(paths.size());
    if (index >= paths.size()) return 0;
    const std::wstring& path = paths[index];
    if (!buffer) return static_cast<UINT>(path.size());
    // A size of 0 would make size - 1 wrap around; with size 4 and the name "abcdef", three
    // characters and a NUL are written and 3 is returned.
    if (size == 0) return 0;
    const size_t copied = std::min<size_t>(path.size(), size - 1);
    std::wmemcpy(buffer, path.data(), copied);
    buffer[copied] = L'\0';
    return static_cast<UINT>(copied);
}
