/*
 * Loads the engine library, resolves its three exported entry points and builds the format table
 * from each handler's properties, then offers lookups over that table. LoadRuntimeState fills a
 * fresh RuntimeState and hands it to the caller only after every check passes. ReadFormatRecord
 * gathers one handler's name, extensions, update ability and class ID, and ReadChoiceProperties
 * adds its signature and flag data; a handler without a usable class ID is dropped. LowerCase is
 * the shared normaliser: extensions, the lookup extension and handler names are all compared in
 * lower case.
 */
#include "engine/runtimestate.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "engine/codecnames.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"

namespace PelkArchive {

namespace {

// Splits at any character iswspace accepts, so a run of blanks, tabs or newlines counts as one
// separator and leading or trailing blanks give no empty pieces; e.g. L" gz  tgz " gives {L"gz",
// L"tgz"}.
std::vector<std::wstring> SplitAtWhiteSpace(std::wstring_view text) {
    std::vector<std::wstring> pieces;
    std::wstring current;
    for (wchar_t c : text) {
        if (std::iswspace(static_cast<wint_t>(c))) {
            // current is cleared after the move because a moved-from string is not guaranteed to
            // be empty.
            if (!current.empty()) pieces.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // The last piece has no separator after it, so it is flushed here.
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

// The bytes of a BSTR that carries binary data (its length prefix counts bytes).
std::string BytesOf(const PROPVARIANT& value) {
    // Anything but a non-null BSTR yields an empty string, which callers treat as no signature.
    if (value.vt != VT_BSTR || !value.bstrVal) return {};
    // Uses the byte length, not the wide-character count, so odd-sized signatures and embedded
    // zero bytes are kept whole.
    return {reinterpret_cast<const char*>(value.bstrVal), Com::StringByteLength(value.bstrVal)};
}

// Several signatures come as one byte string: each preceded by its length byte.
std::vector<std::string> SplitSignatures(const std::string& packed) {
    std::vector<std::string> signatures;
    for (size_t at = 0; at < packed.size();) {
        // Example: bytes {2,'P','K',3,'a','b','c'} give "PK" and "abc".
        const size_t length = static_cast<unsigned char>(packed[at++]);
        // A zero length byte, or a length that runs past the end, stops the split; signatures read
        // before it are kept.
        if (length == 0 || at + length > packed.size()) break;
        signatures.push_back(packed.substr(at, length));
        at += length;
    }
    return signatures;
}

// The handler properties beyond the basic four; a handler that lacks one keeps the default.
void ReadChoiceProperties(GetHandlerProperty2Func getProperty, UInt32 index, FormatRecord& record) {
    Com::PropVariant value;
    if (getProperty(index, HandlerProperty::kAddedExtensions, value.Receive()) == S_OK &&
        value.Type() == VT_BSTR && value.Get().bstrVal) {
        // "*" stands for dropping the extension, so it becomes an empty entry; entries keep the
        // order of the extensions they pair with, e.g. "* .tar" for "tar tgz" gives {"", ".tar"}.
        for (auto& added : SplitAtWhiteSpace(value.Get().bstrVal))
            record.addedExtensions.push_back(added == L"*" ? std::wstring() : std::move(added));
    }
    // A single signature and a packed list both append to signatures, so a handler that reports
    // both is recognised by any of them.
    if (getProperty(index, HandlerProperty::kSignature, value.Receive()) == S_OK) {
        if (std::string signature = BytesOf(value.Get()); !signature.empty())
            record.signatures.push_back(std::move(signature));
    }
    if (getProperty(index, HandlerProperty::kMultipleSignatures, value.Receive()) == S_OK) {
        for (auto& signature : SplitSignatures(BytesOf(value.Get())))
            record.signatures.push_back(std::move(signature));
    }
    // Offset and flags are taken only as VT_UI4; any other type leaves the default 0.
    if (getProperty(index, HandlerProperty::kSignatureOffset, value.Receive()) == S_OK &&
        value.Type() == VT_UI4)
        record.signatureOffset = value.Get().ulVal;
    if (getProperty(index, HandlerProperty::kFlags, value.Receive()) == S_OK && value.Type() == VT_UI4)
        record.flags = value.Get().ulVal;
}

// Reads the handler properties of one format; false when its class ID is not a 16-byte BSTR.
bool ReadFormatRecord(GetHandlerProperty2Func getProperty, UInt32 index, FormatRecord& record) {
    // Called first; what it reads is discarded with the record when the class ID check below
    // fails.
    ReadChoiceProperties(getProperty, index, record);
    Com::PropVariant value;
    if (getProperty(index, HandlerProperty::kName, value.Receive()) == S_OK && value.Type() == VT_BSTR)
        record.name = Com::TextFromLibrary(value.Get().bstrVal);
    if (getProperty(index, HandlerProperty::kExtensions, value.Receive()) == S_OK &&
        value.Type() == VT_BSTR && value.Get().bstrVal) {
        // extensions keeps the reported case, and lowerExtensions holds the same list lower-cased
        // at the same indices.
        record.extensions = SplitAtWhiteSpace(Com::TextFromLibrary(value.Get().bstrVal));
        for (const auto& extension : record.extensions)
            record.lowerExtensions.push_back(LowerCase(extension));
    }
    if (getProperty(index, HandlerProperty::kUpdate, value.Receive()) == S_OK && value.Type() == VT_BOOL)
        record.canUpdate = value.Get().boolVal != 0;
    // The class ID is checked last: any other missing property only leaves its default, but
    // without a 16-byte ID the handler cannot be created, so the whole record is rejected.
    if (getProperty(index, HandlerProperty::kClassId, value.Receive()) != S_OK || value.Type() != VT_BSTR ||
        !value.Get().bstrVal || Com::StringByteLength(value.Get().bstrVal) != sizeof(GUID))
        return false;
    // The BSTR's bytes are the GUID in memory order and are copied as they are.
    std::memcpy(&record.classId, value.Get().bstrVal, sizeof(GUID));
    return true;
}

}  // namespace

// Maps one character at a time, so the result always has the same length as the input.
std::wstring LowerCase(std::wstring_view text) {
    std::wstring lower(text);
    for (auto& c : lower)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return lower;
}

// Works on the native narrow file name and widens it from UTF-8 at the end; e.g. "archive.TAR.GZ"
// gives "gz", "data.zip:info" gives "zip", "README" gives "".
std::wstring LookupExtension(const std::filesystem::path& path) {
    const std::string fileName = path.filename().native();
    // These are not names with an extension and are turned away before the search for the last
    // dot.
    if (fileName == "." || fileName == "..") return {};
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos) return {};
    std::string extension = fileName.substr(dot + 1);
    if (const auto colon = extension.find(':'); colon != std::string::npos) extension.resize(colon);
    return LowerCase(Platform::WideFromUtf8(extension));
}

// Every failure returns before state is assigned, so an earlier state is never replaced by a
// partial one; the unfinished RuntimeState, and its library, is released when loaded goes out of
// scope.
ArchiveError LoadRuntimeState(const std::filesystem::path& path, std::shared_ptr<RuntimeState>& state) {
    auto loaded = std::make_shared<RuntimeState>();
    if (!loaded->library.Load(path)) {
        return {ArchiveErrorCode::EngineNotLoaded, static_cast<std::int32_t>(Platform::GetLastError()),
                L"Cannot load 7z.dll: " + Platform::WideFromPath(path) + L" (" +
                    Platform::WideFromUtf8(loaded->library.LoadError()) + L")"};
    }
    loaded->createObject = loaded->library.Resolve<CreateObjectFunc>("CreateObject");
    loaded->getNumberOfFormats = loaded->library.Resolve<GetNumberOfFormatsFunc>("GetNumberOfFormats");
    loaded->getHandlerProperty2 = loaded->library.Resolve<GetHandlerProperty2Func>("GetHandlerProperty2");
    if (!loaded->createObject || !loaded->getNumberOfFormats || !loaded->getHandlerProperty2)
        return {ArchiveErrorCode::EngineInvalid, 0, L"7z.dll does not expose the required archive ABI"};
    UInt32 count = 0;
    // A count of 0 is handled like a failed call: an engine with no formats cannot open anything.
    if (loaded->getNumberOfFormats(&count) != S_OK || count == 0)
        return {ArchiveErrorCode::EngineInvalid, 0, L"7z.dll did not report any archive formats"};
    // Rejected records are skipped, so a position in formats need not equal the library's format
    // index; the record's classId is what later selects the handler.
    for (UInt32 index = 0; index < count; ++index) {
        FormatRecord record;
        if (ReadFormatRecord(loaded->getHandlerProperty2, index, record))
            loaded->formats.push_back(std::move(record));
    }
    if (loaded->formats.empty())
        return {ArchiveErrorCode::EngineInvalid, 0, L"7z.dll format metadata is invalid"};
    // Codec names are read only once the format table is known to be usable.
    loaded->codecNames = ReadCodecNames(loaded->library);
    state = std::move(loaded);
    return {};
}

// Pointers point into formats and stay valid only while that vector is unchanged.
std::vector<const FormatRecord*> SevenZipAndZipFormats(const std::vector<FormatRecord>& formats) {
    std::vector<const FormatRecord*> result;
    for (const auto& record : formats) {
        const std::wstring name = LowerCase(record.name);
        if (name == L"7z" || name == L"zip") result.push_back(&record);
    }
    return result;
}

// Returns the first match in table order; a handler of the right name that cannot update is passed
// over.
const FormatRecord* WritableFormat(const std::vector<FormatRecord>& formats, ArchiveFormat format) {
    const wchar_t* wanted = format == ArchiveFormat::SevenZip ? L"7z" : L"zip";
    for (const auto& record : formats) {
        if (record.canUpdate && LowerCase(record.name) == wanted) return &record;
    }
    return nullptr;
}

}  // namespace PelkArchive
