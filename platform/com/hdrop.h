// CF_HDROP, the shell's list of file paths: a DROPFILES header and the paths after it, each ended by
// a NUL, the list ended by one more. The drag-out of archive items builds one; the shell-extension
// host hands one to a context-menu handler, which reads it with DragQueryFileW. Free of any toolkit,
// so every deliverable can use it.
#pragma once

#include <string>
#include <vector>

#include "platform/com/dataobject.h"

using HDROP = HGLOBAL;

namespace Com {

// A wide (UTF-16) block for `paths`, empty ones skipped, to be freed with GlobalFree or
// ReleaseStgMedium; null when no path is left or memory runs out.
HGLOBAL BuildHdrop(const std::vector<std::wstring>& paths);

// The names of a block in order, wide or ANSI (UTF-8 here). Nothing outside the block is read: a
// header whose list offset lies outside it gives no names, and a last name without its NUL is
// dropped as cut off.
std::vector<std::wstring> HdropPaths(HGLOBAL block);

}  // namespace Com

// DragQueryFileW: with index 0xFFFFFFFF the number of names; with a null buffer the length of name
// `index` without its NUL; otherwise that name copied into `buffer` (at most size - 1 characters and
// a NUL) and the number of characters copied. 0 for an index past the end.
UINT DragQueryFileW(HDROP drop, UINT index, wchar_t* buffer, UINT size);
