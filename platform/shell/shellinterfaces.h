// The interfaces between a file manager and a context-menu handler, declared as the handler's
// in-process COM server is called: IClassFactory, IShellExtInit and IContextMenu with their records
// and constants, laid out as Windows lays them out. The host (platform/shell/shellhost.h) and the
// handler library are built from these same declarations.
#pragma once

#include <cstdint>

#include "platform/com/dataobject.h"
#include "platform/registry/registry.h"
#include "platform/shell/menu.h"

using HWND = void*;
using HICON = void*;
using UINT_PTR = std::uintptr_t;
using PCIDLIST_ABSOLUTE = const void*;

struct POINT {
    LONG x;
    LONG y;
};

constexpr UINT CMF_NORMAL = 0x0;
constexpr UINT CMF_DEFAULTONLY = 0x1;

// GetCommandString types; the low four bits select, GCS_UNICODE marks the wide forms.
constexpr UINT GCS_VERBA = 0x0;
constexpr UINT GCS_HELPTEXTA = 0x1;
constexpr UINT GCS_VALIDATEA = 0x2;
constexpr UINT GCS_VERBW = 0x4;
constexpr UINT GCS_HELPTEXTW = 0x5;
constexpr UINT GCS_VALIDATEW = 0x6;
constexpr UINT GCS_UNICODE = 0x4;

constexpr DWORD CMIC_MASK_UNICODE = 0x4000;
constexpr Int32 SW_SHOWNORMAL = 1;

constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);

// A verb pointer whose high bits are all zero is a command index (MAKEINTRESOURCE), not text.
inline bool IsIntResource(const void* pointer) {
    return (reinterpret_cast<std::uintptr_t>(pointer) >> 16) == 0;
}
inline const char* MakeIntResourceA(UINT index) {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(index & 0xFFFF));
}
inline const wchar_t* MakeIntResourceW(UINT index) {
    return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(index & 0xFFFF));
}

struct CMINVOKECOMMANDINFO {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    const char* lpVerb;
    const char* lpParameters;
    const char* lpDirectory;
    Int32 nShow;
    DWORD dwHotKey;
    HICON hIcon;
};

struct CMINVOKECOMMANDINFOEX {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    const char* lpVerb;
    const char* lpParameters;
    const char* lpDirectory;
    Int32 nShow;
    DWORD dwHotKey;
    HICON hIcon;
    const char* lpTitle;
    const wchar_t* lpVerbW;
    const wchar_t* lpParametersW;
    const wchar_t* lpDirectoryW;
    const wchar_t* lpTitleW;
    POINT ptInvoke;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    virtual HRESULT LockServer(Int32 lock) = 0;
};

struct IShellExtInit : IUnknown {
    virtual HRESULT Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY programIdKey) = 0;
};

struct IContextMenu : IUnknown {
    virtual HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                                     UINT flags) = 0;
    virtual HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) = 0;
    virtual HRESULT GetCommandString(UINT_PTR idCmd, UINT type, UINT* reserved, char* name, UINT size) = 0;
};

// The exports of an in-process server.
extern "C" {
using DllGetClassObjectFunction = HRESULT (*)(const CLSID& clsid, const IID& iid, void** object);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();
}

namespace Com {

inline constexpr GUID IID_IClassFactory = {0x00000001, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IShellExtInit = {0x000214E8, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IContextMenu = {0x000214E4, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

}  // namespace Com
