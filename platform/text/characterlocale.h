// The C library's character locale (LC_CTYPE) for every program that loads the engine library.
// The library converts byte names (tar, cpio, lzh, ZIP without the UTF-8 flag) with this locale:
// in the default "C" locale each byte above 0x7F would become the character of the same number, so
// UTF-8 names came out garbled. In a UTF-8 locale valid UTF-8 decodes and every other byte arrives
// as U+EF00 + byte, which platform/text/utf.h turns back into the same byte.
#pragma once

namespace Platform {

// Sets LC_CTYPE to the user's locale (LC_ALL, LC_CTYPE, LANG) when that is a UTF-8 one, else to
// "C.UTF-8", which the C library has built in. Only the character classes change: messages,
// numbers and collation stay as they were. Call it on the main thread before any other thread
// starts and before the engine library is loaded; a toolkit that sets the whole locale itself
// (QApplication does) must come first. False when no UTF-8 locale could be set.
bool UseUtf8CharacterLocale();

}  // namespace Platform
