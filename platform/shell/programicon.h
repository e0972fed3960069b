// A program's small icon without any toolkit: SHGetFileInfoW(SHGFI_ICON | SHGFI_SMALLICON) and
// DrawIconEx(DI_NORMAL) for the menu picture of the context-menu handler.
//
// Linux programs carry no icon resource; a program's icon is the Windows icon file named after it
// beside it ("PelkCompress" -> "PelkCompress.ico"). Entries of 32 bits per pixel (with alpha) and
// 24 bits (with the AND mask for transparency) are read; PNG-compressed entries are skipped.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/shell/menu.h"

namespace Platform {

// Pixels top-down as B, G, R, A bytes (straight alpha).
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<UInt32> pixels;
};

inline constexpr int kSmallIconSize = 16;  // SM_CXSMICON and SM_CYSMICON at 100 %

// The entry of an icon file nearest to `size` pixels (an exact size first, else the smallest
// larger one, else the largest), scaled to size × size. Nothing for a file that is not an icon.
std::optional<IconImage> DecodeIcon(std::string_view file, int size);

// The small icon of a program file, or nothing when it has none.
std::optional<IconImage> SmallProgramIcon(const std::filesystem::path& program);

// Blends the icon over the bitmap's pixels at the top left, as DrawIconEx with DI_NORMAL: the result
// is premultiplied, so a zero-filled bitmap keeps transparent what the icon leaves transparent.
void DrawIconInto(HBITMAP bitmap, const IconImage& icon);

}  // namespace Platform
