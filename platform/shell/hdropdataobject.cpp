#include "platform/shell/hdropdataobject.h"

#include "platform/com/hdrop.h"

namespace Platform {

HRESULT HdropDataObject::QueryInterface(const GUID& iid, void** object) {
    return Com::AnswerInterface(iid, object, {{Com::IID_IUnknown, this}, {Com::IID_IDataObject, this}});
}

ULONG HdropDataObject::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT HdropDataObject::QueryGetData(FORMATETC* format) {
    const bool hdrop = format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) &&
                       format->dwAspect == DVASPECT_CONTENT;
    return hdrop ? S_OK : DV_E_FORMATETC;
}

HRESULT HdropDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!medium) return E_POINTER;
    *medium = {TYMED_NULL, nullptr, nullptr};
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    HGLOBAL block = Com::BuildHdrop(paths_);
    if (!block) return paths_.empty() ? E_FAIL : E_OUTOFMEMORY;
    *medium = {TYMED_HGLOBAL, block, nullptr};
    return S_OK;
}

}  // namespace Platform
