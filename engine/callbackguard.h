// The engine library swallows C++ exceptions and reports them as "out of memory", so no exception
// may leave a callback method: the guard records it as code Internal and fails the call.
#pragma once

#include <exception>

#include "engine/archivetypes.h"
#include "engine/errormapping.h"

namespace PelkArchive {

template <typename Body>
HRESULT GuardCallback(ArchiveError& recorded, Body body) {
    try {
        return body();
    } catch (const std::exception& exception) {
        recorded = ErrorFromException(exception);
    } catch (...) {
        recorded = ErrorFromUnknownException();
    }
    return E_FAIL;
}

}  // namespace PelkArchive
