// The Windows registry as the shell extension, its host and the uninstaller use it, stored in
// SQLite: one database per hive.
//
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME (else ~/.config) /PelkCompress/registry/user.db
//   HKEY_LOCAL_MACHINE  /var/lib/PelkCompress/registry/machine.db (writable by root only, as
//                       HKLM needs administrator rights)
//   HKEY_CLASSES_ROOT   read-only merged view: the user's Software\Classes over the machine's
//
// $PELK_REGISTRY_FOLDER, when set, holds both hives instead (FOLDER/user.db and FOLDER/machine.db):
// tests and a file manager started for a check point it at a folder of their own. It is read on
// every call.
//
// Key names are case-insensitive (full Unicode case folding of single characters) and keep the case
// they were created with. A key path is a list of names separated by "\"; an empty path names the
// key itself; a path with an empty, "." or ".." component is refused with ERROR_BAD_PATHNAME.
// Values are REG_SZ text (any other type is refused with ERROR_UNSUPPORTED_TYPE); the empty name is
// the key's default value.
//
// Every call is one SQLite transaction, so a tree deletion is all or nothing. The databases run in
// WAL mode with a busy time-out: readers (a file manager on every right-click) never wait for a
// writer, and writers in several processes queue instead of failing or corrupting the file.
// Nothing but a create or a value write ever creates a hive's database: opening, reading and
// deleting in a hive that does not exist answer ERROR_FILE_NOT_FOUND.
//
// Results are Win32 error numbers (ERROR_SUCCESS on success). Handles are not shared between
// threads; the databases may be used by any number of threads and processes at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

struct RegistryKeyObject;
using HKEY = RegistryKeyObject*;
using REGSAM = DWORD;

// The predefined keys, as Windows numbers them.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::intptr_t>(Int32(0x80000000)));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::intptr_t>(Int32(0x80000001)));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::intptr_t>(Int32(0x80000002)));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

namespace Platform {

// Creates the key and any missing keys above it; `disposition` (when given) says which happened.
// Only HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and keys opened under them can be written.
LONG RegCreateKeyExW(HKEY root, std::wstring_view subKey, REGSAM access, HKEY* result,
                     DWORD* disposition = nullptr);
// ERROR_FILE_NOT_FOUND when the key (or its hive) does not exist. Write access to a hive the
// process may not write (the machine's, for a user) is ERROR_ACCESS_DENIED.
LONG RegOpenKeyExW(HKEY root, std::wstring_view subKey, REGSAM access, HKEY* result);
// Predefined keys need no closing; closing them does nothing.
LONG RegCloseKey(HKEY key);

// REG_SZ only. Needs KEY_SET_VALUE; ERROR_KEY_DELETED when the key was deleted since it was opened.
LONG RegSetValueExW(HKEY key, std::wstring_view name, DWORD type, std::wstring_view data);
// The text of a REG_SZ value (needs KEY_QUERY_VALUE); ERROR_FILE_NOT_FOUND when there is none.
LONG RegQueryValueExW(HKEY key, std::wstring_view name, std::wstring* data);
// RegGetValueW with RRF_RT_REG_SZ: opens `subKey` of `root`, reads one value, closes it.
LONG RegGetValueW(HKEY root, std::wstring_view subKey, std::wstring_view name, std::wstring* data);
LONG RegDeleteValueW(HKEY key, std::wstring_view name);

// Deletes `subKey` of `root` with everything below it, in one transaction; with an empty subKey,
// only the values and subkeys of `root` itself. ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegDeleteTreeW(HKEY root, std::wstring_view subKey);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some), with its values.
LONG RegDeleteKeyW(HKEY root, std::wstring_view subKey);

// The index-th subkey name in case-insensitive order, or the index-th value name and text in the
// order the values were first written; ERROR_NO_MORE_ITEMS past the end. Both need the matching
// read access (KEY_ENUMERATE_SUB_KEYS, KEY_QUERY_VALUE).
LONG RegEnumKeyExW(HKEY key, DWORD index, std::wstring* name);
LONG RegEnumValueW(HKEY key, DWORD index, std::wstring* name, std::wstring* data);

}  // namespace Platform
