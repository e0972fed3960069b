// Reference counting shared by every stream and callback object the engine hands the library.
// The count starts at 0 and is not interlocked: each object is used by one thread at a time.
// The library's IUnknown has no virtual destructor; this base supplies one, so Release reaching 0
// destroys the whole object.
#pragma once

#include "platform/com/unknown.h"

namespace PelkArchive {

class CMyUnknownImp {
public:
    virtual ~CMyUnknownImp() = default;

protected:
    ULONG AddReference() { return ++refCount_; }
    ULONG ReleaseReference() {
        if (--refCount_ != 0) return refCount_;
        delete this;
        return 0;
    }

private:
    ULONG refCount_ = 0;
};

// AddRef and Release for a class deriving from CMyUnknownImp and one or more interfaces; one
// definition overrides the slot of every interface base.
#define PELK_UNKNOWN_IMP           \
    ULONG AddRef() override {      \
        return AddReference();     \
    }                              \
    ULONG Release() override {     \
        return ReleaseReference(); \
    }

}  // namespace PelkArchive
