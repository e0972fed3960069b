// The drag-out of archive items: a data object that offers the shell file list (CF_HDROP) and runs
// its provider (the extraction into a drag folder) only when a drop target first asks for the data,
// the enumerator of its one format, and the drop source. Reference counts are atomic.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/dataobject.h"

class FileDropDataObject final : public IDataObject {
public:
    using Provider = std::function<std::vector<std::wstring>()>;
    // Starts with one reference, held by the creator.
    explicit FileDropDataObject(Provider provider) : provider_(std::move(provider)) {}

    static FORMATETC HdropFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT SetData(FORMATETC*, STGMEDIUM*, Int32) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::atomic<ULONG> references_{1};
    Provider provider_;
    bool provided_ = false;
    std::vector<std::wstring> paths_;
};

class FormatEtcEnumerator final : public IEnumFORMATETC {
public:
    FormatEtcEnumerator(std::vector<FORMATETC> formats, size_t cursor = 0)
        : formats_(std::move(formats)), cursor_(cursor) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;
    HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** copy) override;

private:
    std::atomic<ULONG> references_{1};
    std::vector<FORMATETC> formats_;
    size_t cursor_;
};

class SimpleDropSource final : public IDropSource {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;
    HRESULT QueryContinueDrag(Int32 escapePressed, DWORD keyState) override;
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    std::atomic<ULONG> references_{1};
};
