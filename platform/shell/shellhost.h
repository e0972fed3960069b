// Hosting a context-menu handler the way a file manager does on Windows, for the tests, the
// PelkShellHost command and the file-manager adapters:
//
//   load the library (a given path, or the one registered for the class under
//   HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32) -> DllGetClassObject -> IClassFactory::
//   CreateInstance(IShellExtInit) -> Initialize(CF_HDROP data object) -> IContextMenu::
//   QueryContextMenu(a fresh popup menu) -> GetCommandString for each item -> InvokeCommand ->
//   release everything -> DllCanUnloadNow -> unload when it says S_OK.
//
// Every HRESULT the handler answered is kept in call order, for scripts and tests. One thread
// uses a host at a time.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/shell/shellinterfaces.h"
#include "platform/system/dynamiclibrary.h"

namespace Platform {

struct HostedMenuItem {
    UINT index = 0;            // identifier minus the first identifier the host offered
    std::wstring verb;         // GCS_VERBW
    std::wstring text;         // the item's menu text
    std::wstring help;         // GCS_HELPTEXTW
    HBITMAP bitmap = nullptr;  // the item's picture, valid while the handler lives
};

struct HostCall {
    std::string name;  // "DllGetClassObject", "Initialize", "QueryContextMenu", ...
    HRESULT result;
};

class ShellExtensionHost {
public:
    ShellExtensionHost() = default;
    ~ShellExtensionHost() { Unload(); }
    ShellExtensionHost(const ShellExtensionHost&) = delete;
    ShellExtensionHost& operator=(const ShellExtensionHost&) = delete;

    // Loads `library` (empty: the one registered for `clsid`) and creates the handler. A library
    // that cannot be found or loaded gives HRESULT_FROM_WIN32 of the loader's error
    // (REGDB_E_CLASSNOTREG when nothing is registered).
    HRESULT Load(const std::filesystem::path& library, const GUID& clsid);
    // Hands the handler the selection (IShellExtInit::Initialize with a CF_HDROP data object).
    HRESULT Initialize(const std::vector<std::wstring>& selection);
    // Builds a fresh menu: identifiers from `firstId` to `lastId`, inserted at position 0.
    HRESULT QueryContextMenu(UINT flags = CMF_NORMAL, UINT firstId = 1, UINT lastId = 0x7FFF);
    const std::vector<HostedMenuItem>& Items() const { return items_; }

    HRESULT InvokeByIndex(UINT index);
    // The verb as ANSI text (CMINVOKECOMMANDINFO) or as wide text (the extended form with
    // CMIC_MASK_UNICODE, the ANSI verb given as well, as Windows Explorer does).
    HRESULT InvokeByVerb(std::string_view verb);
    HRESULT InvokeByWideVerb(std::wstring_view verb);
    IContextMenu* ContextMenu() const { return menuHandler_.Get(); }

    // Releases the handler, the factory and the menu, asks DllCanUnloadNow and unloads the library
    // when it answers S_OK. Returns that answer (S_OK when nothing was loaded). A library that
    // answered S_FALSE is unloaded when the host goes.
    HRESULT Unload();

    const std::vector<HostCall>& Calls() const { return calls_; }
    // The library's export, for tests of the module's own contract.
    void* Export(const char* name) const { return library_.Symbol(name); }

private:
    HRESULT Record(const char* name, HRESULT result);
    HRESULT Invoke(CMINVOKECOMMANDINFOEX& info, const char* name);
    void ReadItems(UINT firstId);
    std::wstring CommandString(UINT index, UINT type);

    DynamicLibrary library_;
    Com::ComPtr<IClassFactory> factory_;
    Com::ComPtr<IShellExtInit> initializer_;
    Com::ComPtr<IContextMenu> menuHandler_;
    HMENU menu_ = nullptr;
    std::vector<HostedMenuItem> items_;
    std::vector<HostCall> calls_;
};

constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);

}  // namespace Platform
