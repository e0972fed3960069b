// The registry layout that makes file managers use the context-menu handler, in one place for
// every deliverable that writes or removes it: the handler library registers itself, the
// uninstaller removes the same keys, the host finds the handler through them.
#pragma once

#include <string>

#include "platform/com/unknown.h"
#include "platform/registry/registry.h"

namespace Platform::ShellRegistration {

// The handler's class: {7E42C6EE-8C34-42AD-A3FA-243E9A6F5C17}.
inline constexpr GUID kHandlerClsid = {
    0x7E42C6EE, 0x8C34, 0x42AD, {0xA3, 0xFA, 0x24, 0x3E, 0x9A, 0x6F, 0x5C, 0x17}};
inline constexpr wchar_t kHandlerClsidText[] = L"{7E42C6EE-8C34-42AD-A3FA-243E9A6F5C17}";
inline constexpr wchar_t kHandlerName[] = L"PelkCompress";
inline constexpr wchar_t kDescription[] = L"PelkCompress Shell Extension";
inline constexpr wchar_t kThreadingModel[] = L"Apartment";
inline constexpr wchar_t kApprovedKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

// Where the main program is recorded (HKEY_CURRENT_USER, written at installation).
inline constexpr wchar_t kContextMenuKey[] = L"Software\\PelkCompress\\ContextMenu";
inline constexpr wchar_t kAppPathValue[] = L"AppPath";

// Classes the handler may be registered for; registration writes the first two, removal clears all.
inline constexpr const wchar_t* kHandlerClasses[] = {L"*", L"Directory", L"Folder", L"Drive",
                                                     L"AllFilesystemObjects"};

// Software\Classes\CLSID\{...} and its InprocServer32 key.
std::wstring ClsidKey();
std::wstring InprocServerKey();
// Software\Classes\CLASS\shellex\ContextMenuHandlers\PelkCompress
std::wstring HandlerKey(const wchar_t* className);

// Removes the handler's registration from one hive (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE): the
// handler key of every class, the class key with everything below it, the approval value. Missing
// keys, a missing hive and keys the process may not delete are no error: nothing is reported.
void RemoveHandlerRegistration(HKEY hive);

// The library registered for the handler's class under HKEY_CLASSES_ROOT (user's over machine's):
// the default value of CLSID\{...}\InprocServer32, or empty.
std::wstring RegisteredHandlerLibrary(const GUID& clsid);

}  // namespace Platform::ShellRegistration
