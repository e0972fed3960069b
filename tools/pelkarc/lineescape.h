// Text from archives (item names, methods, messages that quote them) may hold any character, and a
// newline or tab inside a name would forge extra lines or fields in pelkarc's output. Every such
// text goes out through EscapeForLine, which keeps one item on one line and stays reversible.
#pragma once

#include <string>
#include <string_view>

namespace PelkArc {

// The UTF-8 text of `text` with `\` written as `\\`, newline, tab and carriage return as `\n`, `\t`
// and `\r`, and every byte of another control character (U+0000..U+001F, U+007F, U+0080..U+009F)
// or of a name byte that is not valid UTF-8 as `\xHH`. Undoing the escapes gives exactly the bytes
// the name has on disk when it is extracted.
std::string EscapeForLine(std::wstring_view text);

}  // namespace PelkArc
