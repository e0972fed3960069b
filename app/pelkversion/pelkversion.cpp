#include "app/pelkversion/pelkversion.h"

// PELK_VERSION is a build setting (see the top-level CMakeLists.txt); an empty one means "none".
#define PELK_UTF16_(text) u##text
#define PELK_UTF16(text) PELK_UTF16_(text)

extern "C" __attribute__((visibility("default"))) const char16_t* GetPelkVersion() {
    static constexpr char16_t kVersion[] = PELK_UTF16(PELK_VERSION);
    return kVersion[0] ? kVersion : nullptr;
}
