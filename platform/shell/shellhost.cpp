/*
 * Drives one handler through the Windows sequence. Load creates the IShellExtInit object,
 * Initialize passes the selection, QueryContextMenu builds a fresh menu and copies its items, and
 * the Invoke methods send a command. Every call into the library is logged through Record. Unload
 * releases everything and lets the library decide on unloading.
 */
#include "platform/shell/shellhost.h"

#include <cstring>
#include <utility>

#include "platform/shell/hdropdataobject.h"
#include "platform/shell/shellregistration.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"

namespace Platform {

namespace {

constexpr UINT kCommandStringCharacters = 1024;

CMINVOKECOMMANDINFOEX InvokeInfo() {
    // Zero-filled, so every pointer the handler may read stays null unless it is set.
    CMINVOKECOMMANDINFOEX info{};
    info.cbSize = sizeof info;
    info.nShow = SW_SHOWNORMAL;
    return info;
}

}  // namespace

HRESULT ShellExtensionHost::Record(const char* name, HRESULT result) {
    calls_.push_back({name, result});
    return result;
}

HRESULT ShellExtensionHost::Load(const std::filesystem::path& library, const GUID& clsid) {
    std::filesystem::path path = library;
    // When the registry lookup gives an empty path too, the result is REGDB_E_CLASSNOTREG.
    if (path.empty()) path = PathFromWide(ShellRegistration::RegisteredHandlerLibrary(clsid));
    if (path.empty()) return Record("Load", REGDB_E_CLASSNOTREG);
    if (!library_.Load(path)) return Record("Load", HRESULT_FROM_WIN32(GetLastError()));
    const auto getClassObject = library_.Resolve<DllGetClassObjectFunction>("DllGetClassObject");
    if (!getClassObject) return Record("Load", HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
    const HRESULT got =
        Record("DllGetClassObject", getClassObject(clsid, Com::IID_IClassFactory, factory_.ReceiveVoid()));
    if (FAILED(got)) return got;
    return Record("CreateInstance",
                  factory_->CreateInstance(nullptr, Com::IID_IShellExtInit, initializer_.ReceiveVoid()));
}

HRESULT ShellExtensionHost::Initialize(const std::vector<std::wstring>& selection) {
    if (!initializer_) return E_UNEXPECTED;
    Com::ComPtr<IDataObject> data;
    // Attach adopts the single reference the object is created with, so the host holds none beyond
    // this call.
    data.Attach(new HdropDataObject(selection));
    return Record("Initialize", initializer_->Initialize(nullptr, data.Get(), nullptr));
}

HRESULT ShellExtensionHost::QueryContextMenu(UINT flags, UINT firstId, UINT lastId) {
    if (!initializer_) return E_UNEXPECTED;
    // Fetched once; later menus and invokes reuse it.
    if (!menuHandler_) menuHandler_ = initializer_.As<IContextMenu>(Com::IID_IContextMenu);
    if (!menuHandler_) return Record("QueryInterface", E_NOINTERFACE);
    if (menu_) DestroyMenu(menu_);
    menu_ = CreatePopupMenu();
    if (!menu_) return E_OUTOFMEMORY;
    const HRESULT result =
        Record("QueryContextMenu", menuHandler_->QueryContextMenu(menu_, 0, firstId, lastId, flags));
    // Items are read even when the handler failed, so whatever it inserted stays visible.
    ReadItems(firstId);
    return result;
}

void ShellExtensionHost::ReadItems(UINT firstId) {
    items_.clear();
    for (const MenuItem& item : menu_->Items()) {
        HostedMenuItem hosted;
        // With firstId 1, an item with identifier 3 gets index 2, the form that GetCommandString
        // and InvokeByIndex take.
        hosted.index = item.id - firstId;
        hosted.text = item.text;
        hosted.bitmap = item.bitmap;
        hosted.verb = CommandString(hosted.index, GCS_VERBW);
        hosted.help = CommandString(hosted.index, GCS_HELPTEXTW);
        items_.push_back(std::move(hosted));
    }
}

std::wstring ShellExtensionHost::CommandString(UINT index, UINT type) {
    std::vector<wchar_t> buffer(kCommandStringCharacters, L'\0');
    const HRESULT result = menuHandler_->GetCommandString(
        index, type, nullptr, reinterpret_cast<char*>(buffer.data()), kCommandStringCharacters);
    return SUCCEEDED(result) ? std::wstring(buffer.data()) : std::wstring();
}

HRESULT ShellExtensionHost::Invoke(CMINVOKECOMMANDINFOEX& info, const char* name) {
    if (!menuHandler_) return E_UNEXPECTED;
    // The extended record is passed as the plain one, and cbSize tells the handler which one it
    // got.
    return Record(name, menuHandler_->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&info)));
}

HRESULT ShellExtensionHost::InvokeByIndex(UINT index) {
    auto info = InvokeInfo();
    info.cbSize = sizeof(CMINVOKECOMMANDINFO);  // the plain form, as for a menu click
    // Only the low 16 bits survive: index 0x10005 sends 5.
    info.lpVerb = MakeIntResourceA(index);
    return Invoke(info, "InvokeCommand");
}

HRESULT ShellExtensionHost::InvokeByVerb(std::string_view verb) {
    const std::string text(verb);
    auto info = InvokeInfo();
    info.cbSize = sizeof(CMINVOKECOMMANDINFO);
    info.lpVerb = text.c_str();
    return Invoke(info, "InvokeCommand");
}

HRESULT ShellExtensionHost::InvokeByWideVerb(std::wstring_view verb) {
    const std::wstring wide(verb);
    const std::string ansi = Utf8FromWide(verb);
    auto info = InvokeInfo();
    info.fMask = CMIC_MASK_UNICODE;
    // cbSize stays at the extended size from InvokeInfo, so lpVerbW is part of the record and the
    // UTF-8 form fills lpVerb.
    info.lpVerb = ansi.c_str();
    info.lpVerbW = wide.c_str();
    return Invoke(info, "InvokeCommand");
}

HRESULT ShellExtensionHost::Unload() {
    // Everything the host holds from the library is released before DllCanUnloadNow answers.
    items_.clear();
    menuHandler_.Reset();
    initializer_.Reset();
    factory_.Reset();
    if (menu_) DestroyMenu(std::exchange(menu_, nullptr));
    if (!library_.IsLoaded()) return S_OK;
    const auto canUnloadNow = library_.Resolve<DllCanUnloadNowFunction>("DllCanUnloadNow");
    // A library without this export counts as S_FALSE and stays loaded.
    const HRESULT result = Record("DllCanUnloadNow", canUnloadNow ? canUnloadNow() : S_FALSE);
    if (result == S_OK) library_.Unload();
    return result;
}

}  // namespace Platform
