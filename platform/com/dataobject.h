// The OLE data-transfer interfaces the drag-out of archive items speaks (IDataObject,
// IEnumFORMATETC, IDropSource), their records, and a global-memory block for CF_HDROP data.
#pragma once

#include <cstddef>

#include "platform/com/unknown.h"

using CLIPFORMAT = UInt16;
using HGLOBAL = void*;
struct DVTARGETDEVICE;
struct IAdviseSink;
struct IEnumSTATDATA;

constexpr CLIPFORMAT CF_HDROP = 15;
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;
// The key state a drop source is asked about: mouse buttons held and modifier keys down.
constexpr DWORD MK_LBUTTON = 0x1;
constexpr DWORD MK_RBUTTON = 0x2;
constexpr DWORD MK_SHIFT = 0x4;
constexpr DWORD MK_CONTROL = 0x8;
constexpr DWORD MK_MBUTTON = 0x10;
constexpr DWORD MK_ALT = 0x20;
constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;

constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003);
constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

struct STGMEDIUM {
    DWORD tymed;
    HGLOBAL hGlobal;
    IUnknown* pUnkForRelease;
};

// The header of a CF_HDROP block; the UTF-16 paths follow it.
struct DROPFILES {
    DWORD pFiles;  // offset of the file list
    LONG ptX;
    LONG ptY;
    Int32 fNC;
    Int32 fWide;
};
static_assert(sizeof(DROPFILES) == 20);

struct IEnumFORMATETC : IUnknown {
    virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** copy) = 0;
};

struct IDataObject : IUnknown {
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, Int32 release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** enumerator) = 0;
};

// Asked while a drag runs: QueryContinueDrag whenever a key or mouse button changes (or the mouse
// moves) answers S_OK to go on, DRAGDROP_S_DROP to drop, DRAGDROP_S_CANCEL to end without a drop;
// GiveFeedback is told the effect a drop would now have.
struct IDropSource : IUnknown {
    virtual HRESULT QueryContinueDrag(Int32 escapePressed, DWORD keyState) = 0;
    virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

namespace Com {

inline constexpr GUID IID_IDataObject = {0x0000010E, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IEnumFORMATETC = {0x00000103, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IDropSource = {0x00000121, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT) and friends: a zeroed block that knows its size.
HGLOBAL GlobalAllocZeroed(size_t size);
void* GlobalLock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
void GlobalFree(HGLOBAL block);
// ReleaseStgMedium for the one medium used here.
void ReleaseStgMedium(STGMEDIUM* medium);

}  // namespace Com
