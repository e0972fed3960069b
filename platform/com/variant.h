// BSTR and PROPVARIANT as the engine library lays them out on Linux: a BSTR is malloc'ed with a
// 32-bit byte length in front of the characters, and the library frees it with free(p - 4), so
// every BSTR handed over must come from AllocString. The library also exports SysAllocString and
// friends; these helpers keep other names so the program never interposes on them.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/unknown.h"

using OLECHAR = wchar_t;
using BSTR = wchar_t*;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_UI2 = 18;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_I8 = 20;
constexpr VARTYPE VT_UI8 = 21;
constexpr VARTYPE VT_FILETIME = 64;

struct PROPVARIANT {
    VARTYPE vt;
    UInt16 wReserved1;
    UInt16 wReserved2;
    UInt16 wReserved3;
    union {
        VARIANT_BOOL boolVal;
        UInt16 uiVal;
        UInt32 ulVal;
        UInt64 uhVal;
        Int64 hVal;
        FILETIME filetime;
        BSTR bstrVal;
    };
};
static_assert(sizeof(PROPVARIANT) == 16);

namespace Com {

// Text crosses to the library as UTF-16 inside 4-byte wchar_t: the library reads and writes a
// character above U+FFFF as two elements, a high and a low surrogate. Our own wide text holds one
// character per element. These two functions are the crossing, both ways:
//
// AllocString splits every character above U+FFFF into its surrogate pair (values above U+10FFFF,
// which UTF-16 cannot carry, become U+FFFD); null when the allocation fails. Every text we hand the
// library (names, passwords, property values) goes through it.
BSTR AllocString(std::wstring_view text);
// TextFromLibrary combines each surrogate pair of text the library handed over (a BSTR or a
// wchar_t string; null gives empty) into one character. A lone surrogate, as a name made on
// Windows may hold, is kept as it is: handed back to the library it is the same text again, and
// written to disk it takes the three-byte form Platform::Utf8FromWide gives it.
std::wstring TextFromLibrary(const wchar_t* text);
void FreeString(BSTR text);
// The byte length stored in front of the characters.
UInt32 StringByteLength(BSTR text);

// wReserved1 of a VT_FILETIME: the time's precision (16 + 7 digits = 100 ns).
constexpr UInt16 kFileTimePrecision100ns = 16 + 7;

// A PROPVARIANT that clears itself; pass Receive() as the out-parameter.
class PropVariant {
public:
    PropVariant() { value_.vt = VT_EMPTY; }
    ~PropVariant() { Clear(); }
    PropVariant(const PropVariant&) = delete;
    PropVariant& operator=(const PropVariant&) = delete;

    PROPVARIANT* Receive() {
        Clear();
        return &value_;
    }
    const PROPVARIANT& Get() const { return value_; }
    VARTYPE Type() const { return value_.vt; }
    void Clear();

private:
    PROPVARIANT value_{};
};

// Setters used by callbacks that answer property requests; each clears the variant first.
void ClearVariant(PROPVARIANT* value);
HRESULT SetStringVariant(PROPVARIANT* value, std::wstring_view text);  // E_OUTOFMEMORY on failure
void SetBoolVariant(PROPVARIANT* value, bool flag);
void SetUInt32Variant(PROPVARIANT* value, UInt32 number);
void SetUInt64Variant(PROPVARIANT* value, UInt64 number);
void SetFileTimeVariant(PROPVARIANT* value, FILETIME time);

}  // namespace Com
