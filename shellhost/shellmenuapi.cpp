/*
 * Wraps one hosted shell-extension menu handler in an opaque C handle for callers in other
 * languages. pelk_shell_menu_build creates a PelkShellMenu, loads the handler through its
 * ShellExtensionHost, gives it the selection, and copies the resulting items into UTF-8 strings
 * that the getters read by index. The build result is stored rather than returned, so a failed
 * step still yields a handle. Invoke and free act on the same host, and the handle must not be
 * used after free.
 */
#include "shellhost/shellmenuapi.h"

#include <new>
#include <string>
#include <vector>

#include "platform/shell/shellhost.h"
#include "platform/shell/shellregistration.h"
#include "platform/text/utf.h"

// The host lives as long as the handle so invoke reaches the handler that built the menu. Items
// are copied only during build, so the pointers the getters return stay valid until free.
struct PelkShellMenu {
    struct Item {
        std::string verb;
        std::string text;
        std::string help;
    };
    Platform::ShellExtensionHost host;
    // Build replaces E_FAIL with one of three values: the first failing HRESULT,
    // QueryContextMenu's answer, or E_OUTOFMEMORY.
    HRESULT result = E_FAIL;
    std::vector<Item> items;
};

namespace {

HRESULT Build(PelkShellMenu& menu, const char* library, const char* const* paths, int count) {
    // Null entries in paths are skipped without an error, so the selection can be shorter than
    // count.
    std::vector<std::wstring> selection;
    for (int i = 0; i < count; ++i)
        if (paths[i]) selection.push_back(Platform::WideFromUtf8(paths[i]));
    // A null library becomes an empty path, which Load receives unchanged.
    const std::filesystem::path libraryPath = library ? library : "";
    if (const HRESULT loaded = menu.host.Load(libraryPath, Platform::ShellRegistration::kHandlerClsid);
        FAILED(loaded))
        return loaded;
    if (const HRESULT initialized = menu.host.Initialize(selection); FAILED(initialized)) return initialized;
    // A Load or Initialize failure has already returned with no items. Past this point, the host's
    // items are copied even if QueryContextMenu failed, and its HRESULT is what build records.
    const HRESULT built = menu.host.QueryContextMenu();
    for (const auto& item : menu.host.Items())
        menu.items.push_back({Platform::Utf8FromWide(item.verb), Platform::Utf8FromWide(item.text),
                              Platform::Utf8FromWide(item.help)});
    return built;
}

const PelkShellMenu::Item* ItemAt(const PelkShellMenu* menu, int index) {
    // This is the one bounds check shared by every getter and by invoke. A null menu, a negative
    // index or an index at or past size() gives null, so index 0 on an empty menu is rejected.
    if (!menu || index < 0 || static_cast<size_t>(index) >= menu->items.size()) return nullptr;
    return &menu->items[static_cast<size_t>(index)];
}

}  // namespace

#define PELK_EXPORT __attribute__((visibility("default")))

extern "C" {

PELK_EXPORT PelkShellMenu* pelk_shell_menu_build(const char* library, const char* const* paths, int count) {
    try {
        auto* menu = new PelkShellMenu;
        try {
            // A null paths array forces count to 0, so Build never indexes it.
            menu->result = Build(*menu, library, paths, paths ? count : 0);
        } catch (const std::bad_alloc&) {
            // Items already copied are dropped, so a count of 0 goes with E_OUTOFMEMORY.
            menu->result = E_OUTOFMEMORY;
            menu->items.clear();
        }
        return menu;
    } catch (...) {
        // Reached only when allocating the menu itself throws.
        return nullptr;
    }
}

PELK_EXPORT int32_t pelk_shell_menu_result(const PelkShellMenu* menu) {
    // A null handle reports E_POINTER, not a build result.
    return menu ? menu->result : E_POINTER;
}

PELK_EXPORT int pelk_shell_menu_count(const PelkShellMenu* menu) {
    return menu ? static_cast<int>(menu->items.size()) : 0;
}

PELK_EXPORT const char* pelk_shell_menu_verb(const PelkShellMenu* menu, int index) {
    const auto* item = ItemAt(menu, index);
    return item ? item->verb.c_str() : nullptr;
}

PELK_EXPORT const char* pelk_shell_menu_text(const PelkShellMenu* menu, int index) {
    const auto* item = ItemAt(menu, index);
    return item ? item->text.c_str() : nullptr;
}

PELK_EXPORT const char* pelk_shell_menu_help(const PelkShellMenu* menu, int index) {
    const auto* item = ItemAt(menu, index);
    return item ? item->help.c_str() : nullptr;
}

PELK_EXPORT int32_t pelk_shell_menu_invoke(PelkShellMenu* menu, int index) {
    if (!ItemAt(menu, index)) return E_INVALIDARG;
    try {
        // The item's position in the menu equals its position in the host's Items(), because build
        // copied them in order. The handler is called with that host item's index field, not with
        // the position.
        return menu->host.InvokeByIndex(menu->host.Items()[static_cast<size_t>(index)].index);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

PELK_EXPORT int32_t pelk_shell_menu_free(PelkShellMenu* menu) {
    if (!menu) return S_OK;
    HRESULT result = S_OK;
    try {
        result = menu->host.Unload();
    } catch (...) {
        result = E_UNEXPECTED;
    }
    // The menu is deleted even when Unload fails or throws. The caller gets Unload's result.
    delete menu;
    return result;
}

}  // extern "C"
