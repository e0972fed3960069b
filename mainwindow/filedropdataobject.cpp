/*
 * COM methods of the drag-out objects. Each Release deletes its object when the count reaches
 * zero. The data object answers only a CF_HDROP request for content in global memory. It runs its
 * provider the first time such data is asked for, then builds a new file-list block from the kept
 * paths on each request. The enumerator copies its formats out from a cursor. The drop source ends
 * the drag on Escape or when the left button is released.
 */
#include "mainwindow/filedropdataobject.h"

#include <algorithm>

#include "platform/com/hdrop.h"

namespace {

template <typename Object>
ULONG ReleaseAndDelete(Object* object, std::atomic<ULONG>& references) {
    // The decrement's own result is returned, because the object may be gone after it; exactly one
    // caller sees zero.
    const ULONG left = --references;
    if (left == 0) delete object;
    return left;
}

}  // namespace

HRESULT FileDropDataObject::QueryInterface(const GUID& iid, void** object) {
    return Com::AnswerInterface(iid, object, {{Com::IID_IUnknown, this}, {Com::IID_IDataObject, this}});
}

ULONG FileDropDataObject::Release() {
    return ReleaseAndDelete(this, references_);
}

HRESULT FileDropDataObject::QueryGetData(FORMATETC* format) {
    // `tymed` is a bit mask, so a request that allows global memory among other media is accepted.
    const bool hdrop = format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) &&
                       format->dwAspect == DVASPECT_CONTENT;
    return hdrop ? S_OK : DV_E_FORMATETC;
}

HRESULT FileDropDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!medium) return E_POINTER;
    *medium = {TYMED_NULL, nullptr, nullptr};
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    if (!provided_) {
        provided_ = true;  // once in the object's life, even when it yields nothing
        paths_ = provider_();
    }
    // An empty list, or one of only empty paths, fails. The provider is not run again, so every
    // later request fails as well.
    if (std::none_of(paths_.begin(), paths_.end(), [](const std::wstring& path) { return !path.empty(); }))
        return E_FAIL;
    HGLOBAL block = Com::BuildHdrop(paths_);
    if (!block) return E_OUTOFMEMORY;
    *medium = {TYMED_HGLOBAL, block, nullptr};
    return S_OK;
}

HRESULT FileDropDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (!out) return E_POINTER;
    // DATA_S_SAMEFORMATETC tells the caller to use its own format; only the target device is
    // cleared.
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT FileDropDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) {
    if (!enumerator) return E_POINTER;
    if (direction != DATADIR_GET) {
        *enumerator = nullptr;
        return E_NOTIMPL;
    }
    *enumerator = new FormatEtcEnumerator({HdropFormat()});
    return S_OK;
}

HRESULT FormatEtcEnumerator::QueryInterface(const GUID& iid, void** object) {
    return Com::AnswerInterface(iid, object, {{Com::IID_IUnknown, this}, {Com::IID_IEnumFORMATETC, this}});
}

ULONG FormatEtcEnumerator::Release() {
    return ReleaseAndDelete(this, references_);
}

HRESULT FormatEtcEnumerator::Next(ULONG count, FORMATETC* formats, ULONG* fetched) {
    // A null `fetched` is allowed only when one format is asked for.
    if (!formats || (!fetched && count != 1)) return E_POINTER;
    ULONG copied = 0;
    while (copied < count && cursor_ < formats_.size())
        formats[copied++] = formats_[cursor_++];
    if (fetched) *fetched = copied;
    // Asking for 3 formats when one is left copies 1, sets `fetched` to 1 and returns S_FALSE.
    return copied == count ? S_OK : S_FALSE;
}

HRESULT FormatEtcEnumerator::Skip(ULONG count) {
    // The cursor is clamped, so skipping past the end leaves it at the end.
    cursor_ = std::min(cursor_ + count, formats_.size());
    return cursor_ == formats_.size() ? S_FALSE : S_OK;
}

HRESULT FormatEtcEnumerator::Reset() {
    cursor_ = 0;
    return S_OK;
}

HRESULT FormatEtcEnumerator::Clone(IEnumFORMATETC** copy) {
    if (!copy) return E_POINTER;
    *copy = new FormatEtcEnumerator(formats_, cursor_);
    return S_OK;
}

HRESULT SimpleDropSource::QueryInterface(const GUID& iid, void** object) {
    return Com::AnswerInterface(iid, object, {{Com::IID_IUnknown, this}, {Com::IID_IDropSource, this}});
}

ULONG SimpleDropSource::Release() {
    return ReleaseAndDelete(this, references_);
}

HRESULT SimpleDropSource::QueryContinueDrag(Int32 escapePressed, DWORD keyState) {
    // Escape is checked first, so it cancels even in the same step that the button is released.
    if (escapePressed) return DRAGDROP_S_CANCEL;
    if (!(keyState & MK_LBUTTON)) return DRAGDROP_S_DROP;
    return S_OK;
}
