/*
 * Reads the method names an engine library reports through two exported functions, in the
 * library's own order. A missing export, or a count call that does not return S_OK, gives an empty
 * list rather than an error.
 */
#include "engine/codecnames.h"

#include "engine/sevenzipinterfaces.h"

namespace PelkArchive {

namespace {

using GetNumberOfMethodsFunc = HRESULT (*)(UInt32* count);
using GetMethodPropertyFunc = HRESULT (*)(UInt32 index, PROPID propId, PROPVARIANT* value);

constexpr PROPID kMethodName = 1;

}  // namespace

std::vector<std::wstring> ReadCodecNames(const Platform::DynamicLibrary& library) {
    const auto getCount = library.Resolve<GetNumberOfMethodsFunc>("GetNumberOfMethods");
    const auto getProperty = library.Resolve<GetMethodPropertyFunc>("GetMethodProperty");
    std::vector<std::wstring> names;
    UInt32 count = 0;
    // Both exports must resolve and the count must succeed; otherwise the list stays empty.
    if (!getCount || !getProperty || getCount(&count) != S_OK) return names;
    for (UInt32 index = 0; index < count; ++index) {
        Com::PropVariant value;
        // A method whose property call fails, or whose value is not a BSTR, is left out without
        // stopping the loop, so the list can be shorter than `count`.
        if (getProperty(index, kMethodName, value.Receive()) == S_OK && value.Type() == VT_BSTR)
            names.push_back(Com::TextFromLibrary(value.Get().bstrVal));
    }
    return names;
}

}  // namespace PelkArchive
