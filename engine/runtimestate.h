// One loaded engine library: its entry points and its table of archive handlers (the format
// registry). Shared by the engine and every session it opened, so the library stays mapped while
// any of them lives; the last owner unloads it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/archivetypes.h"
#include "engine/sevenzipinterfaces.h"
#include "platform/system/dynamiclibrary.h"

namespace PelkArchive {

struct FormatRecord {
    std::wstring name;
    std::vector<std::wstring> extensions;
    bool canUpdate = false;
    GUID classId{};
    std::vector<std::wstring> lowerExtensions;  // for matching

    // Beyond the four basic handler properties: what the library's own command line uses to choose
    // handlers for a file of no named type, and to name an item that has no stored name.
    // One per extension: what replaces that extension in the name of an unnamed item (".tar" for
    // "tgz"); empty to drop it. Missing entries count as empty.
    std::vector<std::wstring> addedExtensions;
    std::vector<std::string> signatures;  // byte strings; any one of them identifies the format
    UInt32 signatureOffset = 0;           // where the signatures stand in the file
    UInt32 flags = 0;                     // HandlerFlag bits

    bool HasFlag(UInt32 flag) const { return (flags & flag) != 0; }
};

struct RuntimeState {
    Platform::DynamicLibrary library;
    CreateObjectFunc createObject = nullptr;
    GetNumberOfFormatsFunc getNumberOfFormats = nullptr;
    GetHandlerProperty2Func getHandlerProperty2 = nullptr;
    std::vector<FormatRecord> formats;
    std::vector<std::wstring> codecNames;  // engine/codecnames.h

    // CreateObject for a handler; null on failure. `result` receives the library's HRESULT.
    template <typename Interface>
    Com::ComPtr<Interface> Create(const GUID& classId, const GUID& iid, HRESULT* result = nullptr) const {
        Com::ComPtr<Interface> object;
        const HRESULT hr = createObject(&classId, &iid, object.ReceiveVoid());
        if (result) *result = hr;
        if (hr != S_OK) object.Reset();
        return object;
    }
};

// Loads the library at `path` and reads its handler table. On failure `state` is left untouched.
// A library that does not load gives code 1 with the loader's reason in parentheses after the path,
// and as systemCode the cause as platform/system/dynamiclibrary.h classifies it (2 missing file,
// 5 no access, 193 not a library for this program, 126 anything else such as a missing dependency).
ArchiveError LoadRuntimeState(const std::filesystem::path& path, std::shared_ptr<RuntimeState>& state);

// Lower-cased with the standard library's wide-character mapping.
std::wstring LowerCase(std::wstring_view text);

// The file-name extension used for handler lookup: after the last "." of the last component,
// lower-cased, without an alternate-data-stream suffix; empty when there is none.
std::wstring LookupExtension(const std::filesystem::path& path);

// Handlers named "7z" or "zip", in table order: the only ones that can read a joined volume set.
std::vector<const FormatRecord*> SevenZipAndZipFormats(const std::vector<FormatRecord>& formats);
// The first writable "7z" (SevenZip) or "zip" (any other value) handler, or null.
const FormatRecord* WritableFormat(const std::vector<FormatRecord>& formats, ArchiveFormat format);

}  // namespace PelkArchive
