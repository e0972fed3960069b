// The COM object model as the 7-Zip engine library and the shell host speak it on Linux:
// GUIDs, IUnknown (three virtual methods, no virtual destructor) and a small smart pointer.
#pragma once

#include <cstring>
#include <initializer_list>
#include <utility>

#include "platform/win32/types.h"

struct GUID {
    UInt32 Data1;
    UInt16 Data2;
    UInt16 Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;

inline bool operator==(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// The layout must match the engine library's exactly: the vtable holds these three slots first.
struct IUnknown {
    virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

namespace Com {

inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// One row of an object's QueryInterface table: an interface ID and the matching interface pointer.
struct InterfaceEntry {
    const GUID& iid;
    IUnknown* pointer;
};

// Stores the pointer for `iid` (adding a reference) or null with E_NOINTERFACE.
inline HRESULT AnswerInterface(const GUID& iid, void** object, std::initializer_list<InterfaceEntry> table) {
    if (!object) return E_POINTER;
    for (const auto& entry : table) {
        if (entry.iid == iid) {
            entry.pointer->AddRef();
            *object = entry.pointer;
            return S_OK;
        }
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// Holds one reference to a COM object.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(T* object) : object_(object) {  // NOLINT: implicit, like the pointer it stands for
        if (object_) object_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~ComPtr() { Reset(); }
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    void Reset() {
        if (object_) std::exchange(object_, nullptr)->Release();
    }
    // Takes over a reference the caller already owns.
    void Attach(T* object) {
        Reset();
        object_ = object;
    }
    // Gives up the reference without releasing it.
    T* Detach() { return std::exchange(object_, nullptr); }
    // For out-parameters: releases what is held and returns the slot to fill.
    T** Receive() {
        Reset();
        return &object_;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    template <typename Other>
    ComPtr<Other> As(const GUID& iid) const {
        ComPtr<Other> result;
        if (object_ && object_->QueryInterface(iid, result.ReceiveVoid()) != S_OK) result.Reset();
        return result;
    }

private:
    T* object_ = nullptr;
};

}  // namespace Com
