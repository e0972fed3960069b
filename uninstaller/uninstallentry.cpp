/*
 * Deletes the uninstall entry's key in both hives by recursion: each call lists a key's subkeys,
 * closes it, deletes them last to first, then deletes the key.
 */
#include "uninstaller/uninstallentry.h"

#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "uninstaller/invokinguser.h"
#include "uninstaller/productlayout.h"

namespace PelkUninstaller {

namespace {

using namespace Platform;

void DeleteKeyDepthFirst(HKEY hive, const std::wstring& path) {
    HKEY key = nullptr;
    // A key that is missing or cannot be opened ends that branch silently.
    if (RegOpenKeyExW(hive, path, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    std::vector<std::wstring> children;
    std::wstring name;
    for (DWORD index = 0; RegEnumKeyExW(key, index, &name) == ERROR_SUCCESS; ++index)
        children.push_back(name);
    // The key is closed before any child is deleted, so the enumeration never runs over a changing
    // key.
    RegCloseKey(key);
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        DeleteKeyDepthFirst(hive, path + L"\\" + *child);
    RegDeleteKeyW(hive, path);
}

}  // namespace

void DeleteUninstallEntry() {
    DeleteKeyDepthFirst(HKEY_CURRENT_USER, kUninstallKey);
    WithMachineRights([] { DeleteKeyDepthFirst(HKEY_LOCAL_MACHINE, kUninstallKey); });
}

}  // namespace PelkUninstaller
