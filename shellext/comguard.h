// No C++ exception may leave a COM method or an export: the caller is a file manager that knows
// nothing of them. Every entry runs its body through Guarded.
#pragma once

#include <new>

#include "platform/win32/types.h"

namespace ShellExtension {

template <typename Body>
HRESULT Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace ShellExtension
