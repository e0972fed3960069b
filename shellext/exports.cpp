// The library's four exports, the only symbols it makes visible (exports.map).
#include <new>
#include <string>
#include <vector>

#include "platform/registry/associationchange.h"
#include "platform/registry/registry.h"
#include "platform/shell/shellregistration.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"
#include "shellext/classfactory.h"
#include "shellext/comguard.h"
#include "shellext/mainprogram.h"
#include "shellext/modulestate.h"

namespace {

namespace Registration = Platform::ShellRegistration;
using ShellExtension::Guarded;

// One string value to write under HKEY_CURRENT_USER: the key path, the value's name and its text.
struct RegistryRow {
    std::wstring key;
    const wchar_t* name;
    std::wstring data;
};

// The layout, in the order it is written (all under HKEY_CURRENT_USER).
std::vector<RegistryRow> RegistrationRows(const std::wstring& libraryFile) {
    // The handler rows take the CLSID text as value data, so it is held as a std::wstring; the
    // approval row uses it as a value name instead.
    const std::wstring clsid = Registration::kHandlerClsidText;
    return {
        {Registration::ClsidKey(), L"", Registration::kDescription},
        {Registration::InprocServerKey(), L"", libraryFile},
        {Registration::InprocServerKey(), L"ThreadingModel", Registration::kThreadingModel},
        {Registration::kApprovedKey, Registration::kHandlerClsidText, Registration::kDescription},
        {Registration::HandlerKey(L"*"), L"", clsid},
        {Registration::HandlerKey(L"Directory"), L"", clsid},
    };
}

// Creates or opens the key with only KEY_SET_VALUE access and sets one REG_SZ value; the key is
// closed whether or not that set worked, and the first Win32 error is returned.
LONG WriteRow(const RegistryRow& row) {
    HKEY key = nullptr;
    LONG error = Platform::RegCreateKeyExW(HKEY_CURRENT_USER, row.key, KEY_SET_VALUE, &key);
    if (error != ERROR_SUCCESS) return error;
    error = Platform::RegSetValueExW(key, row.name, REG_SZ, row.data);
    Platform::RegCloseKey(key);
    return error;
}

}  // namespace

// Everything else is hidden at compile time; these four are the library's face.
#define PELK_EXPORT __attribute__((visibility("default")))

extern "C" {

PELK_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    return Guarded([&]() -> HRESULT {
        // The class is checked before the out pointer, so an unknown class is reported even when
        // the pointer is null.
        if (!(clsid == Registration::kHandlerClsid)) return CLASS_E_CLASSNOTAVAILABLE;
        if (!object) return E_POINTER;
        *object = nullptr;
        auto* factory = new (std::nothrow) ShellExtension::ClassFactory();
        if (!factory) return E_OUTOFMEMORY;
        const HRESULT result = factory->QueryInterface(iid, object);
        // The factory starts at one reference; Release drops that one, deleting the factory when
        // QueryInterface refused the interface.
        factory->Release();
        return result;
    });
}

PELK_EXPORT HRESULT DllCanUnloadNow() {
    return ShellExtension::ModuleIsIdle() ? S_OK : S_FALSE;
}

// Writes every row even after a failure and then reports the first one: S_OK only when the whole
// layout is in place.
PELK_EXPORT HRESULT DllRegisterServer() {
    return Guarded([]() -> HRESULT {
        const auto library = ShellExtension::ModuleFile();
        // Without the library's own path the server row would name no file, so nothing is written.
        if (library.empty()) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
        LONG firstFailure = ERROR_SUCCESS;
        for (const auto& row : RegistrationRows(Platform::WideFromPath(library))) {
            const LONG error = WriteRow(row);
            // Only the first error is kept while later rows are still written: if rows 2 and 5
            // fail, row 2's error is returned; no failure gives S_OK.
            if (firstFailure == ERROR_SUCCESS) firstFailure = error;
        }
        // Sent even after a failure, since the rows that did get written have changed.
        Platform::AnnounceAssociationChange();
        return HRESULT_FROM_WIN32(static_cast<DWORD>(firstFailure));
    });
}

PELK_EXPORT HRESULT DllUnregisterServer() {
    return Guarded([]() -> HRESULT {
        // Both hives are cleaned although registration writes only HKEY_CURRENT_USER; the
        // removals' own results are not checked.
        Registration::RemoveHandlerRegistration(HKEY_CURRENT_USER);
        Registration::RemoveHandlerRegistration(HKEY_LOCAL_MACHINE);
        Platform::AnnounceAssociationChange();
        return S_OK;
    });
}

}  // extern "C"
