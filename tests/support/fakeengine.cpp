// A stand-in engine library for the loader's failure cases, built in several variants:
//   FAKE_NO_CREATE_OBJECT   lacks the CreateObject export
//   FAKE_NO_FORMATS         reports zero formats
//   FAKE_ALL_INVALID        every class ID has the wrong length
//   FAKE_UNRESOLVED         needs a symbol nothing defines, so the loader refuses it
//   (none)                  a table with malformed and valid handlers
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

using HRESULT = std::int32_t;
// Zero is success; the cast wraps the failure value into a negative signed 32-bit result.
constexpr HRESULT kOk = 0;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005);

struct Variant {
    // A 16-bit type tag and three 16-bit reserved fields make an 8-byte header, and the union
    // holds an 8-byte member, so the value starts at offset 8.
    std::uint16_t vt, r1, r2, r3;
    union {
        std::int16_t boolVal;
        wchar_t* bstrVal;
        std::uint64_t uhVal;
    };
};

// Builds a length-prefixed string: a 4-byte byte count, the bytes, then one zero wide character.
// The returned pointer skips the prefix, so the count sits just before it; for 12 bytes with a
// 4-byte wchar_t, 20 bytes are allocated.
[[maybe_unused]] wchar_t* AllocateBytes(const void* bytes, std::uint32_t length) {
    auto* block = static_cast<unsigned char*>(std::malloc(4 + length + sizeof(wchar_t)));
    std::memcpy(block, &length, 4);
    std::memcpy(block + 4, bytes, length);
    std::memset(block + 4 + length, 0, sizeof(wchar_t));
    return reinterpret_cast<wchar_t*>(block + 4);
}

// The byte count covers the characters without the terminator, which AllocateBytes appends.
[[maybe_unused]] wchar_t* AllocateText(const wchar_t* text) {
    return AllocateBytes(text, static_cast<std::uint32_t>(std::wcslen(text) * sizeof(wchar_t)));
}

struct FakeFormat {
    const wchar_t* name;
    const wchar_t* extensions;
    bool update;
    // How many class ID bytes property 1 hands out; 16 is the well-formed length, and 15 and 17
    // are the malformed ones.
    std::uint32_t classIdBytes;
};

#ifdef FAKE_ALL_INVALID
const FakeFormat kFormats[] = {{L"Bad", L"bad", false, 15}, {L"Worse", L"worse", true, 17}};
#else
const FakeFormat kFormats[] = {
    {L"Bad15", L"b15", false, 15},
    {L"Bad17", L"b17", false, 17},
    {L"zip", L"zip", false, 16},
    {L"7z", L"7z  001\tzip \xD83D\xDCE6", true, 16},  // the last one is U+1F4E6 in UTF-16
};
#endif

}  // namespace

extern "C" {

#ifdef FAKE_UNRESOLVED
int PelkSymbolDefinedNowhere();
// Exported with default visibility, so the undefined reference stays in the built library.
__attribute__((visibility("default"))) int CallsASymbolDefinedNowhere() {
    return PelkSymbolDefinedNowhere();
}
#endif

#ifndef FAKE_NO_CREATE_OBJECT
__attribute__((visibility("default"))) HRESULT CreateObject(const void*, const void*, void** object) {
    *object = nullptr;
    // Every creation fails and leaves the out pointer null.
    return kFail;
}
#endif

__attribute__((visibility("default"))) HRESULT GetNumberOfFormats(std::uint32_t* count) {
#ifdef FAKE_NO_FORMATS
    *count = 0;
#else
    *count = sizeof kFormats / sizeof kFormats[0];
#endif
    return kOk;
}

__attribute__((visibility("default"))) HRESULT GetHandlerProperty2(std::uint32_t index, std::uint32_t propId,
                                                                   Variant* value) {
#ifdef FAKE_NO_FORMATS
    (void)index, (void)propId, (void)value;
    return kFail;
#else
    const FakeFormat& format = kFormats[index];
    switch (propId) {
        case 0:
            value->vt = 8;
            value->bstrVal = AllocateText(format.name);
            break;
        case 1: {
            // Sized for the longest case (17), so every classIdBytes value can be copied from it;
            // for index 2 the bytes run 32, 33, …, and the 16 taken end at 47.
            unsigned char classId[17];
            for (unsigned i = 0; i < sizeof classId; ++i)
                classId[i] = static_cast<unsigned char>(index * 16 + i);
            value->vt = 8;
            value->bstrVal = AllocateBytes(classId, format.classIdBytes);
            break;
        }
        case 2:
            value->vt = 8;
            value->bstrVal = AllocateText(format.extensions);
            break;
        case 4:
            value->vt = 11;
            // True is all bits set (-1); false is 0.
            value->boolVal = format.update ? -1 : 0;
            break;
        // Other properties leave `value` untouched and still report success.
        default:
            break;
    }
    return kOk;
#endif
}

}  // extern "C"
