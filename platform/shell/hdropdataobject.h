// The data object a host hands a context-menu handler: the selection as CF_HDROP and nothing else.
// Each GetData returns a fresh block that the receiver releases (empty paths are left out; with
// none left the list is empty). Reference counts are atomic.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/com/dataobject.h"

namespace Platform {

class HdropDataObject final : public IDataObject {
public:
    // Starts with one reference, held by the creator.
    explicit HdropDataObject(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, Int32) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::atomic<ULONG> references_{1};
    std::vector<std::wstring> paths_;
};

}  // namespace Platform
