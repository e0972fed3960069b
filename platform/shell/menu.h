// Popup menus and their bitmaps as a context-menu handler fills them: CreatePopupMenu,
// InsertMenuItemW, a 32-bit device-independent bitmap for an item's picture, DeleteObject.
//
// A menu belongs to its host, which may be another module than the handler that fills it (each
// carries its own copy of this code). So a menu is an object with a table of functions: the
// handler's InsertMenuItemW always lands in the code of the host that made the menu. A bitmap
// belongs to the handler that made it; the host only reads it while the handler lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/types.h"

struct BitmapObject;
using HBITMAP = BitmapObject*;

constexpr UINT MIIM_STATE = 0x1;
constexpr UINT MIIM_ID = 0x2;
constexpr UINT MIIM_STRING = 0x40;
constexpr UINT MIIM_BITMAP = 0x80;
constexpr UINT MIIM_FTYPE = 0x100;
constexpr UINT MFT_STRING = 0x0;
constexpr UINT MFS_ENABLED = 0x0;

struct MENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    void* hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    std::uintptr_t dwItemData;
    wchar_t* dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};

// One item as the host sees it.
struct MenuItem {
    UINT id = 0;
    UINT state = 0;
    std::wstring text;
    HBITMAP bitmap = nullptr;  // owned by the handler
};

struct MenuObject {
    virtual bool Insert(UINT position, const MENUITEMINFOW& info) = 0;
    virtual const std::vector<MenuItem>& Items() const = 0;
    virtual void Destroy() = 0;

protected:
    ~MenuObject() = default;
};
using HMENU = MenuObject*;

// 32-bit pixels, top-down rows, B, G, R and premultiplied alpha bytes in memory order.
struct BitmapObject {
    int width = 0;
    int height = 0;
    std::vector<UInt32> pixels;
};

constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;

HMENU CreatePopupMenu();
bool DestroyMenu(HMENU menu);
// Inserts before the item at `item` (by position; a position past the end appends). Only
// insertion by position is supported: by command it fails with ERROR_NOT_SUPPORTED. Failures set
// the last error.
bool InsertMenuItemW(HMENU menu, UINT item, bool byPosition, const MENUITEMINFOW* info);
int GetMenuItemCount(HMENU menu);

// A zero-filled (so transparent) top-down 32-bit bitmap; null when the size is not positive.
HBITMAP CreateDibSection32(int width, int height);
bool DeleteObject(HBITMAP bitmap);
