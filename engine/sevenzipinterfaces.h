// The engine library's binary interface: interface IDs, the interfaces the engine calls and the
// ones it implements (method order is vtable order), and the property IDs it reads or answers.
#pragma once

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace PelkArchive {

// {23170F69-40C1-278A-0000-00gg00ss0000}
constexpr GUID SevenZipIid(BYTE group, BYTE sub) {
    // Fills the bytes marked gg and ss in the pattern above; e.g. group 0x06 and sub 0x60 give
    // {23170F69-40C1-278A-0000-000600600000}. Being constexpr, every IID below is a compile-time
    // constant.
    return {0x23170F69, 0x40C1, 0x278A, {0, 0, 0, group, 0, sub, 0, 0}};
}

// Each IID must match the library's exactly, since an interface is found by comparing the whole
// GUID.
inline constexpr GUID IID_ISequentialInStream = SevenZipIid(0x03, 0x01);
inline constexpr GUID IID_ISequentialOutStream = SevenZipIid(0x03, 0x02);
inline constexpr GUID IID_IInStream = SevenZipIid(0x03, 0x03);
inline constexpr GUID IID_IOutStream = SevenZipIid(0x03, 0x04);
inline constexpr GUID IID_IStreamGetSize = SevenZipIid(0x03, 0x06);
inline constexpr GUID IID_IStreamGetProps = SevenZipIid(0x03, 0x08);
inline constexpr GUID IID_IStreamGetProps2 = SevenZipIid(0x03, 0x09);
inline constexpr GUID IID_IStreamGetProp = SevenZipIid(0x03, 0x0A);
inline constexpr GUID IID_IStreamSetRestriction = SevenZipIid(0x03, 0x10);
// Group 0x05 holds the password interfaces and group 0x06 the archive ones; 0x03 above holds the
// streams.
inline constexpr GUID IID_ICryptoGetTextPassword = SevenZipIid(0x05, 0x10);
inline constexpr GUID IID_ICryptoGetTextPassword2 = SevenZipIid(0x05, 0x11);
inline constexpr GUID IID_ISetProperties = SevenZipIid(0x06, 0x03);
inline constexpr GUID IID_IArchiveOpenCallback = SevenZipIid(0x06, 0x10);
inline constexpr GUID IID_IArchiveExtractCallback = SevenZipIid(0x06, 0x20);
inline constexpr GUID IID_IArchiveOpenVolumeCallback = SevenZipIid(0x06, 0x30);
inline constexpr GUID IID_IInArchiveGetStream = SevenZipIid(0x06, 0x40);
inline constexpr GUID IID_IInArchive = SevenZipIid(0x06, 0x60);
inline constexpr GUID IID_IArchiveUpdateCallback = SevenZipIid(0x06, 0x80);
inline constexpr GUID IID_IArchiveUpdateCallback2 = SevenZipIid(0x06, 0x82);
inline constexpr GUID IID_IOutArchive = SevenZipIid(0x06, 0xA0);

// Handler properties (GetHandlerProperty2).
namespace HandlerProperty {
// Passed to GetHandlerProperty2 together with a format index from 0 to the count
// GetNumberOfFormats gives, minus one.
constexpr PROPID kName = 0;
constexpr PROPID kClassId = 1;
constexpr PROPID kExtensions = 2;
constexpr PROPID kAddedExtensions = 3;  // per extension: what replaces it in an unnamed item's name
constexpr PROPID kUpdate = 4;
// Read to choose handlers as the library's own command line does (see HandlerChoice).
constexpr PROPID kSignature = 6;           // raw bytes in a BSTR
// Example: the bytes {2,'P','K',1,'x'} hold two signatures, "PK" and "x".
constexpr PROPID kMultipleSignatures = 7;  // each preceded by its length byte
constexpr PROPID kSignatureOffset = 8;
constexpr PROPID kFlags = 11;
}  // namespace HandlerProperty

// Bits of HandlerProperty::kFlags.
namespace HandlerFlag {
// Each flag is one bit, so several may be set at once and FormatRecord::HasFlag tests them one at
// a time.
constexpr UInt32 kFindsStartBySignature = 1u << 3;  // searches the input for its signature
constexpr UInt32 kOpensAtStart = 1u << 6;
constexpr UInt32 kOpensOnlyAtStart = 1u << 7;
constexpr UInt32 kOpensFromEnd = 1u << 8;
constexpr UInt32 kMayPrecedeArchive = 1u << 9;  // an executable that may carry an archive after it
constexpr UInt32 kOnlyByExtension = 1u << 12;
}  // namespace HandlerFlag

// Archive-level properties (IInArchive::GetArchiveProperty), after Open and after an operation.
namespace ArchiveProperty {
// Read after a handler opens; ReadExtent adds kOffset and kPhysicalSize and compares the sum with
// the input size to find data after the archive.
constexpr PROPID kOffset = 36;  // where the archive starts in the input
constexpr PROPID kPhysicalSize = 44;
constexpr PROPID kError = 55;  // text
constexpr PROPID kErrorFlags = 71;
constexpr PROPID kWarningFlags = 72;
constexpr PROPID kWarning = 73;  // text
}  // namespace ArchiveProperty

// Item properties.
namespace ItemProperty {
// Read per item index with IInArchive::GetProperty; the value type differs between properties and
// handlers, so readers check vt before use.
constexpr PROPID kPath = 3;
constexpr PROPID kName = 4;
constexpr PROPID kIsFolder = 6;
constexpr PROPID kSize = 7;
constexpr PROPID kPackedSize = 8;
constexpr PROPID kAttributes = 9;
constexpr PROPID kCreated = 10;
constexpr PROPID kAccessed = 11;
constexpr PROPID kModified = 12;
constexpr PROPID kEncrypted = 15;
constexpr PROPID kCrc = 19;
constexpr PROPID kIsAnti = 21;
constexpr PROPID kMethod = 22;
constexpr PROPID kBlock = 27;  // the solid block (7z folder) holding the item, VT_UI4
// Words about how the item is stored (BSTR, blank-separated): the zip handler says "UTF8" for a
// name flagged UTF-8.
constexpr PROPID kCharacteristics = 47;
constexpr PROPID kPosixAttributes = 53;
constexpr PROPID kSymbolicLink = 54;
constexpr PROPID kHardLink = 90;
}  // namespace ItemProperty

namespace AskMode {
// Values of askExtractMode in IArchiveExtractCallback's GetStream and PrepareOperation.
constexpr Int32 kExtract = 0;
constexpr Int32 kTest = 1;
constexpr Int32 kSkip = 2;
}  // namespace AskMode

namespace OperationResult {
// Values of opRes in IArchiveExtractCallback::SetOperationResult.
constexpr Int32 kOk = 0;
constexpr Int32 kUnsupportedMethod = 1;
constexpr Int32 kDataError = 2;
constexpr Int32 kCrcError = 3;
constexpr Int32 kWrongPassword = 9;
}  // namespace OperationResult

// Filled through a pointer by IStreamGetProps2::GetProps2, so its fields must keep this order and
// these types.
struct CStreamFileProps {
    UInt64 Size;
    UInt64 VolID;
    UInt64 FileID_Low;
    UInt64 FileID_High;
    UInt32 NumLinks;
    UInt32 Attrib;
    FILETIME CTime;
    FILETIME ATime;
    FILETIME MTime;
};

// The interfaces below are abstract structs derived from IUnknown, so their vtables begin with
// QueryInterface, AddRef and Release and go on in declaration order; reordering or inserting a
// method breaks every call across the library boundary.
struct ISequentialInStream : IUnknown {
    // processedSize may come back smaller than size; ReadFully in the opener treats S_OK with 0
    // bytes as the end of the stream.
    virtual HRESULT Read(void* data, UInt32 size, UInt32* processedSize) = 0;
};

struct ISequentialOutStream : IUnknown {
    virtual HRESULT Write(const void* data, UInt32 size, UInt32* processedSize) = 0;
};

// IInStream extends the sequential interface, so its Seek stands right after Read in the vtable.
struct IInStream : ISequentialInStream {
    // The opener rewinds with Seek(0, 0, nullptr): offset 0 from origin 0, without asking for the
    // new position.
    virtual HRESULT Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) = 0;
};

struct IOutStream : ISequentialOutStream {
    virtual HRESULT Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) = 0;
    virtual HRESULT SetSize(UInt64 newSize) = 0;
};

struct IStreamGetSize : IUnknown {
    virtual HRESULT GetSize(UInt64* size) = 0;
};

struct IStreamGetProps : IUnknown {
    virtual HRESULT GetProps(UInt64* size, FILETIME* cTime, FILETIME* aTime, FILETIME* mTime,
                             UInt32* attrib) = 0;
};

struct IStreamGetProps2 : IUnknown {
    virtual HRESULT GetProps2(CStreamFileProps* props) = 0;
};

struct IStreamGetProp : IUnknown {
    virtual HRESULT GetProperty(PROPID propId, PROPVARIANT* value) = 0;
    virtual HRESULT ReloadProps() = 0;
};

struct IStreamSetRestriction : IUnknown {
    virtual HRESULT SetRestriction(UInt64 begin, UInt64 end) = 0;
};

struct ICryptoGetTextPassword : IUnknown {
    virtual HRESULT CryptoGetTextPassword(BSTR* password) = 0;
};

struct ICryptoGetTextPassword2 : IUnknown {
    virtual HRESULT CryptoGetTextPassword2(Int32* passwordIsDefined, BSTR* password) = 0;
};

struct ISetProperties : IUnknown {
    virtual HRESULT SetProperties(const wchar_t* const* names, const PROPVARIANT* values, UInt32 count) = 0;
};

// Its two methods come first in the extract and update callbacks, which derive from it.
struct IProgress : IUnknown {
    virtual HRESULT SetTotal(UInt64 total) = 0;
    virtual HRESULT SetCompleted(const UInt64* completeValue) = 0;
};

// Counts come by pointer, so either may be null and an implementation checks before reading it.
struct IArchiveOpenCallback : IUnknown {
    virtual HRESULT SetTotal(const UInt64* files, const UInt64* bytes) = 0;
    virtual HRESULT SetCompleted(const UInt64* files, const UInt64* bytes) = 0;
};

struct IArchiveExtractCallback : IProgress {
    virtual HRESULT GetStream(UInt32 index, ISequentialOutStream** outStream, Int32 askExtractMode) = 0;
    virtual HRESULT PrepareOperation(Int32 askExtractMode) = 0;
    virtual HRESULT SetOperationResult(Int32 opRes) = 0;
};

struct IArchiveOpenVolumeCallback : IUnknown {
    virtual HRESULT GetProperty(PROPID propId, PROPVARIANT* value) = 0;
    virtual HRESULT GetStream(const wchar_t* name, IInStream** inStream) = 0;
};

// UnwrapSplit takes the split handler's joined stream from this as item 0.
struct IInArchiveGetStream : IUnknown {
    virtual HRESULT GetStream(UInt32 index, ISequentialInStream** stream) = 0;
};

// After a successful Open the opener calls Close on every attempt it rejects before releasing the
// handler.
struct IInArchive : IUnknown {
    virtual HRESULT Open(IInStream* stream, const UInt64* maxCheckStartPosition,
                         IArchiveOpenCallback* callback) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT GetNumberOfItems(UInt32* numItems) = 0;
    virtual HRESULT GetProperty(UInt32 index, PROPID propId, PROPVARIANT* value) = 0;
    virtual HRESULT Extract(const UInt32* indices, UInt32 numItems, Int32 testMode,
                            IArchiveExtractCallback* callback) = 0;
    // Answers the ArchiveProperty IDs; ReadArchiveNumber accepts VT_I8 as well as the unsigned
    // types here.
    virtual HRESULT GetArchiveProperty(PROPID propId, PROPVARIANT* value) = 0;
    virtual HRESULT GetNumberOfProperties(UInt32* numProps) = 0;
    virtual HRESULT GetPropertyInfo(UInt32 index, BSTR* name, PROPID* propId, VARTYPE* varType) = 0;
    virtual HRESULT GetNumberOfArchiveProperties(UInt32* numProps) = 0;
    virtual HRESULT GetArchivePropertyInfo(UInt32 index, BSTR* name, PROPID* propId, VARTYPE* varType) = 0;
};

// GetUpdateItemInfo says, for each output index, whether data and properties are new and which
// archive index the item comes from.
struct IArchiveUpdateCallback : IProgress {
    virtual HRESULT GetUpdateItemInfo(UInt32 index, Int32* newData, Int32* newProps,
                                      UInt32* indexInArchive) = 0;
    virtual HRESULT GetProperty(UInt32 index, PROPID propId, PROPVARIANT* value) = 0;
    virtual HRESULT GetStream(UInt32 index, ISequentialInStream** inStream) = 0;
    virtual HRESULT SetOperationResult(Int32 operationResult) = 0;
};

// Adds two methods after the four of IArchiveUpdateCallback, asking for the size and stream of
// each output volume.
struct IArchiveUpdateCallback2 : IArchiveUpdateCallback {
    virtual HRESULT GetVolumeSize(UInt32 index, UInt64* size) = 0;
    virtual HRESULT GetVolumeStream(UInt32 index, ISequentialOutStream** volumeStream) = 0;
};

// UpdateItems writes the whole new archive to outStream, asking updateCallback about each of
// numItems items.
struct IOutArchive : IUnknown {
    virtual HRESULT UpdateItems(ISequentialOutStream* outStream, UInt32 numItems,
                                IArchiveUpdateCallback* updateCallback) = 0;
    virtual HRESULT GetFileTimeType(UInt32* type) = 0;
};

// Exports of the engine library.
using CreateObjectFunc = HRESULT (*)(const GUID* classId, const GUID* interfaceId, void** outObject);
using GetNumberOfFormatsFunc = HRESULT (*)(UInt32* count);
using GetHandlerProperty2Func = HRESULT (*)(UInt32 formatIndex, PROPID propId, PROPVARIANT* value);

}  // namespace PelkArchive
