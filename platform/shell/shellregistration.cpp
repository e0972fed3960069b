/*
 * Builds the registry key paths of the context-menu handler from the header's constants and
 * removes them from one hive. The lookup of the registered library reads the merged
 * HKEY_CLASSES_ROOT view instead of a single hive.
 */
#include "platform/shell/shellregistration.h"

#include "platform/com/guidtext.h"

namespace Platform::ShellRegistration {

std::wstring ClsidKey() {
    return std::wstring(L"Software\\Classes\\CLSID\\") + kHandlerClsidText;
}

std::wstring InprocServerKey() {
    return ClsidKey() + L"\\InprocServer32";
}

std::wstring HandlerKey(const wchar_t* className) {
    return std::wstring(L"Software\\Classes\\") + className + L"\\shellex\\ContextMenuHandlers\\" +
           kHandlerName;
}

void RemoveHandlerRegistration(HKEY hive) {
    // The handler keys are deleted first, then the class key tree. Each RegDeleteTreeW result is
    // ignored, so a missing key does not stop the remaining deletions.
    for (const wchar_t* className : kHandlerClasses)
        RegDeleteTreeW(hive, HandlerKey(className));
    RegDeleteTreeW(hive, ClsidKey());
    HKEY approved = nullptr;
    if (RegOpenKeyExW(hive, kApprovedKey, KEY_SET_VALUE, &approved) == ERROR_SUCCESS) {
        RegDeleteValueW(approved, kHandlerClsidText);
        RegCloseKey(approved);
    }
}

std::wstring RegisteredHandlerLibrary(const GUID& clsid) {
    std::wstring library;
    const std::wstring key = L"CLSID\\" + Com::TextFromGuid(clsid) + L"\\InprocServer32";
    if (RegGetValueW(HKEY_CLASSES_ROOT, key, L"", &library) != ERROR_SUCCESS) return {};
    // Trailing null characters stored with the value are dropped, so the returned text ends at the
    // path's last character.
    while (!library.empty() && library.back() == L'\0')
        library.pop_back();
    return library;
}

}  // namespace Platform::ShellRegistration
