/*
 * Keeps the host's popup menu as a vector of items behind MenuObject's virtual functions, and
 * bitmaps as plain pixel vectors. The free functions check their arguments, set the last error on
 * failure and pass the work to the object.
 */
#include "platform/shell/menu.h"

#include <new>

#include "platform/win32/lasterror.h"

namespace {

class PopupMenu final : public MenuObject {
public:
    bool Insert(UINT position, const MENUITEMINFOW& info) override {
        MenuItem item;
        // Only fields named in fMask are taken; the rest keep MenuItem's defaults (id 0, no text,
        // no bitmap). The text is copied, so the caller's buffer need not outlive the call.
        if (info.fMask & MIIM_ID) item.id = info.wID;
        if (info.fMask & MIIM_STATE) item.state = info.fState;
        if ((info.fMask & MIIM_STRING) && info.dwTypeData) item.text = info.dwTypeData;
        if (info.fMask & MIIM_BITMAP) item.bitmap = info.hbmpItem;
        // A position out of range appends: with 3 items, position 7 lands at the end.
        const auto at = position < items_.size() ? items_.begin() + position : items_.end();
        items_.insert(at, std::move(item));
        return true;
    }
    const std::vector<MenuItem>& Items() const override { return items_; }
    void Destroy() override { delete this; }

private:
    std::vector<MenuItem> items_;
};

}  // namespace

HMENU CreatePopupMenu() {
    return new (std::nothrow) PopupMenu();
}

bool DestroyMenu(HMENU menu) {
    if (!menu) {
        Platform::SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    menu->Destroy();
    return true;
}

bool InsertMenuItemW(HMENU menu, UINT item, bool byPosition, const MENUITEMINFOW* info) {
    DWORD error = ERROR_SUCCESS;
    if (!menu)
        error = ERROR_INVALID_MENU_HANDLE;
    else if (!info || info->cbSize < sizeof(MENUITEMINFOW))
        error = ERROR_INVALID_PARAMETER;
    else if (!byPosition)
        error = ERROR_NOT_SUPPORTED;
    if (error != ERROR_SUCCESS) {
        Platform::SetLastError(error);
        return false;
    }
    // Running out of memory while copying the item gives false with ERROR_NOT_ENOUGH_MEMORY
    // instead of an exception.
    try {
        return menu->Insert(item, *info);
    } catch (const std::bad_alloc&) {
        Platform::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

int GetMenuItemCount(HMENU menu) {
    return menu ? static_cast<int>(menu->Items().size()) : -1;
}

HBITMAP CreateDibSection32(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* bitmap = new (std::nothrow) BitmapObject;
    if (!bitmap) return nullptr;
    bitmap->width = width;
    bitmap->height = height;
    try {
        // The product is taken in size_t, so 50000 × 50000 does not overflow int; every pixel
        // starts at 0, fully transparent.
        bitmap->pixels.assign(static_cast<size_t>(width) * height, 0);
    } catch (const std::bad_alloc&) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

bool DeleteObject(HBITMAP bitmap) {
    delete bitmap;
    // Deleting null does nothing, and false then reports that there was no bitmap.
    return bitmap != nullptr;
}
