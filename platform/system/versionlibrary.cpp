/*
 * Returns nothing when the library fails to load, lacks the export or yields a null pointer;
 * otherwise it widens the returned text before the local library object ends.
 */
#include "platform/system/versionlibrary.h"

#include "platform/system/deliverables.h"
#include "platform/system/dynamiclibrary.h"
#include "platform/text/utf.h"

namespace Platform {

std::optional<std::wstring> ReadInstalledVersion(const std::filesystem::path& folder) {
    const auto name = PathFromWide(Deliverables::kVersionLibrary);
    DynamicLibrary library;
    if (!library.Load(folder.empty() ? name : folder / name)) return std::nullopt;
    using GetVersion = const char16_t* (*)();
    const auto getVersion = library.Resolve<GetVersion>("GetPelkVersion");
    if (!getVersion) return std::nullopt;
    const char16_t* text = getVersion();
    if (!text) return std::nullopt;
    std::wstring version;
    // Each UTF-16 unit becomes one wchar_t; surrogate pairs are not combined here.
    for (; *text; ++text)
        version.push_back(static_cast<wchar_t>(*text));
    return version;
}

}  // namespace Platform
