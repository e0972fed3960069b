/*
 * Serves PelkCompressContextMenu handlers to a host: CreateInstance builds one, hands out the
 * requested interface and drops its own reference. The factory counts itself, and LockServer
 * counts locks, in the module state that DllCanUnloadNow reads.
 */
#include "shellext/classfactory.h"

#include <new>

#include "shellext/comguard.h"
#include "shellext/modulestate.h"
#include "shellext/pelkcompresscontextmenu.h"

namespace ShellExtension {

ClassFactory::ClassFactory() {
    FactoryCreated();
}

ClassFactory::~ClassFactory() {
    FactoryDestroyed();
}

HRESULT ClassFactory::QueryInterface(const GUID& iid, void** object) {
    return Com::AnswerInterface(iid, object, {{Com::IID_IUnknown, this}, {Com::IID_IClassFactory, this}});
}

ULONG ClassFactory::AddRef() {
    return ++references_;
}

ULONG ClassFactory::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** object) {
    return Guarded([&]() -> HRESULT {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* handler = new (std::nothrow) PelkCompressContextMenu();
        if (!handler) return E_OUTOFMEMORY;
        const HRESULT result = handler->QueryInterface(iid, object);
        // Drops the creation reference: on success the caller's reference keeps the handler alive;
        // on failure this deletes it.
        handler->Release();
        return result;
    });
}

HRESULT ClassFactory::LockServer(Int32 lock) {
    // Any nonzero value locks, zero unlocks.
    LockModule(lock != 0);
    return S_OK;
}

}  // namespace ShellExtension
