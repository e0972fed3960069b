// Makes PelkCompressContextMenu objects for a host. Lives while the host holds it; a live factory
// keeps DllCanUnloadNow at S_FALSE, so a host never unloads the code under a factory it holds.
#pragma once

#include <atomic>

#include "platform/shell/shellinterfaces.h"

namespace ShellExtension {

class ClassFactory final : public IClassFactory {
public:
    ClassFactory();  // reference count 1

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // CLASS_E_NOAGGREGATION with an outer object; otherwise a new handler asked for `iid`, which
    // survives only when that succeeded. The out pointer is null after any failure.
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override;
    HRESULT LockServer(Int32 lock) override;

private:
    ~ClassFactory();

    std::atomic<ULONG> references_{1};
};

}  // namespace ShellExtension
