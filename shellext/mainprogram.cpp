/*
 * Finds the main program, preferring an absolute path from the per-user registry over the file
 * beside this library, and draws its small icon onto a bitmap for the menu items. MenuIconBitmap
 * resolves the program through MainProgramPath, so both follow the same fallback.
 */
#include "shellext/mainprogram.h"

#include <string>

#include "platform/registry/registry.h"
#include "platform/shell/programicon.h"
#include "platform/shell/shellregistration.h"
#include "platform/system/deliverables.h"
#include "platform/system/modulepath.h"
#include "platform/text/utf.h"

namespace ShellExtension {

namespace {

std::filesystem::path RegisteredProgram() {
    namespace Registration = Platform::ShellRegistration;
    std::wstring value;
    // A missing value or a read error falls back to the program beside the library.
    if (Platform::RegGetValueW(HKEY_CURRENT_USER, Registration::kContextMenuKey, Registration::kAppPathValue,
                               &value) != ERROR_SUCCESS)
        return {};
    // Trailing NULs that the stored string may carry are cut before the text becomes a path.
    while (!value.empty() && value.back() == L'\0')
        value.pop_back();
    // A relative path would depend on the file manager's own working folder.
    const auto path = Platform::PathFromWide(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path ModuleFile() {
    // Looks up the module holding this function's own code, which is this library, not the host
    // program.
    return Platform::ModulePathOf(reinterpret_cast<const void*>(&ModuleFile));
}

std::filesystem::path MainProgramPath() {
    if (auto registered = RegisteredProgram(); !registered.empty()) return registered;
    const auto module = ModuleFile();
    if (module.empty()) return {};
    return module.parent_path() / Platform::PathFromWide(Platform::Deliverables::kMainProgram);
}

HBITMAP MenuIconBitmap() {
    const auto program = MainProgramPath();
    const auto icon = Platform::SmallProgramIcon(program);
    if (!icon) return nullptr;
    // The caller owns the bitmap; the handler deletes it when it is replaced and in its
    // destructor.
    HBITMAP bitmap = CreateDibSection32(Platform::kSmallIconSize, Platform::kSmallIconSize);
    Platform::DrawIconInto(bitmap, *icon);
    return bitmap;
}

}  // namespace ShellExtension
