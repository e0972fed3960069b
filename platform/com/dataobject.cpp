/*
 * Stands in for the global-memory calls with heap blocks that keep their own size in a 16-byte
 * header in front of the data GlobalLock hands out.
 */
#include "platform/com/dataobject.h"

#include <cstdlib>
#include <cstring>

namespace Com {

namespace {
constexpr size_t kHeader = 16;  // the size, padded to keep the data aligned
}

HGLOBAL GlobalAllocZeroed(size_t size) {
    auto* block = static_cast<unsigned char*>(std::calloc(1, kHeader + size));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    return block;
}

void* GlobalLock(HGLOBAL block) {
    return block ? static_cast<unsigned char*>(block) + kHeader : nullptr;
}

size_t GlobalSize(HGLOBAL block) {
    size_t size = 0;
    if (block) std::memcpy(&size, block, sizeof size);
    return size;
}

void GlobalFree(HGLOBAL block) {
    std::free(block);
}

void ReleaseStgMedium(STGMEDIUM* medium) {
    // A medium with pUnkForRelease is owned by that object, so only its Release is called and the
    // block is not freed here.
    if (medium->tymed == TYMED_HGLOBAL && !medium->pUnkForRelease) GlobalFree(medium->hGlobal);
    if (medium->pUnkForRelease) medium->pUnkForRelease->Release();
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

}  // namespace Com
