#include "platform/com/variant.h"

#include <cstdlib>
#include <cstring>

namespace Com {

BSTR AllocString(std::wstring_view text) {
    const size_t bytes = text.size() * sizeof(wchar_t);
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(UInt32) + bytes + sizeof(wchar_t)));
    if (!block) return nullptr;
    const auto length = static_cast<UInt32>(bytes);
    std::memcpy(block, &length, sizeof length);
    auto* characters = reinterpret_cast<wchar_t*>(block + sizeof(UInt32));
    if (!text.empty()) std::memcpy(characters, text.data(), bytes);
    characters[text.size()] = L'\0';
    return characters;
}

void FreeString(BSTR text) {
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(UInt32));
}

UInt32 StringByteLength(BSTR text) {
    if (!text) return 0;
    UInt32 length;
    std::memcpy(&length, reinterpret_cast<unsigned char*>(text) - sizeof(UInt32), sizeof length);
    return length;
}

void ClearVariant(PROPVARIANT* value) {
    if (value->vt == VT_BSTR) FreeString(value->bstrVal);
    std::memset(value, 0, sizeof *value);
    value->vt = VT_EMPTY;
}

void PropVariant::Clear() {
    ClearVariant(&value_);
}

HRESULT SetStringVariant(PROPVARIANT* value, std::wstring_view text) {
    ClearVariant(value);
    BSTR copy = AllocString(text);
    if (!copy) return E_OUTOFMEMORY;
    value->vt = VT_BSTR;
    value->bstrVal = copy;
    return S_OK;
}

void SetBoolVariant(PROPVARIANT* value, bool flag) {
    ClearVariant(value);
    value->vt = VT_BOOL;
    value->boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetUInt32Variant(PROPVARIANT* value, UInt32 number) {
    ClearVariant(value);
    value->vt = VT_UI4;
    value->ulVal = number;
}

void SetUInt64Variant(PROPVARIANT* value, UInt64 number) {
    ClearVariant(value);
    value->vt = VT_UI8;
    value->uhVal = number;
}

void SetFileTimeVariant(PROPVARIANT* value, FILETIME time) {
    ClearVariant(value);
    value->vt = VT_FILETIME;
    value->wReserved1 = kFileTimePrecision100ns;
    value->filetime = time;
}

}  // namespace Com
