/*
 * Answers a context-menu handler's request for the selection. Only a CF_HDROP request for content
 * that allows an HGLOBAL passes QueryGetData, and each GetData builds a new file list from the
 * stored paths and gives the block to the caller.
 */
#include "platform/shell/hdropdataobject.h"

#include "platform/com/hdrop.h"

namespace Platform {

namespace {

// A selection without names is still handed over, as a list that ends at once: the receiver
// decides what nothing means.
HGLOBAL EmptyList() {
    // Zero-filled, so the two characters after the header already form the terminating pair of an
    // empty list.
    HGLOBAL block = Com::GlobalAllocZeroed(sizeof(DROPFILES) + 2 * sizeof(char16_t));
    if (auto* header = static_cast<DROPFILES*>(Com::GlobalLock(block)))
        *header = {sizeof(DROPFILES), 0, 0, 0, 1};
    return block;
}

}  // namespace

HRESULT HdropDataObject::QueryInterface(const GUID& iid, void** object) {
    return Com::AnswerInterface(iid, object, {{Com::IID_IUnknown, this}, {Com::IID_IDataObject, this}});
}

ULONG HdropDataObject::Release() {
    // The decremented count is kept in a local, so the member is not read after the object may
    // have deleted itself.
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
    if (!block) block = EmptyList();
    if (!block) return E_OUTOFMEMORY;
    *medium = {TYMED_HGLOBAL, block, nullptr};
    return S_OK;
}

}  // namespace Platform
