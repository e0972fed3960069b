/* A C entry over the shell-extension host, for file-manager adapters written in other languages
 * (the Nautilus provider reaches it with ctypes). Text is UTF-8 both ways. One menu is one hosted
 * handler: built for a selection, asked for its items, invoked, freed. A menu is used by one thread
 * at a time; several menus may live at once. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PelkShellMenu PelkShellMenu;

/* Loads the handler (`library`, or when it is null or empty the one registered for the handler's
 * class), hands it the `count` paths and builds its menu. Null only when memory runs out; a failed
 * step leaves a menu without items whose result says why. */
PelkShellMenu* pelk_shell_menu_build(const char* library, const char* const* paths, int count);
/* The HRESULT of building: QueryContextMenu's answer (the item count) or the first failure. */
int32_t pelk_shell_menu_result(const PelkShellMenu* menu);
int pelk_shell_menu_count(const PelkShellMenu* menu);
/* The item's verb, menu text and help text, owned by the menu; null for an index out of range. */
const char* pelk_shell_menu_verb(const PelkShellMenu* menu, int index);
const char* pelk_shell_menu_text(const PelkShellMenu* menu, int index);
const char* pelk_shell_menu_help(const PelkShellMenu* menu, int index);
/* InvokeCommand of item `index` on the handler that built the menu; its HRESULT. */
int32_t pelk_shell_menu_invoke(PelkShellMenu* menu, int index);
/* Releases the handler, unloads its library when DllCanUnloadNow allows, frees the menu. Returns
 * DllCanUnloadNow's answer. */
int32_t pelk_shell_menu_free(PelkShellMenu* menu);

#ifdef __cplusplus
}
#endif
