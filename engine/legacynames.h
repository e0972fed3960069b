// The item names of an opened archive that the engine library could not read as UTF-8, kept as the
// bytes the archive stores so that they can be read in a legacy encoding, and read again in another
// one when the user chooses. The decision is made for all of them at once, never name by name
// (engine/namedecoder.h): an archive was written on one system, in one code page.
//
// Left alone: ASCII and UTF-8 names (the library reads them), every name of a format that stores
// Unicode (7z, RAR5, ...), and ZIP names flagged UTF-8 even when their bytes are not valid UTF-8.
// A name is read as a whole before anything splits it into folders: a GBK or Shift_JIS trail byte
// can be 0x5C, the backslash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archivetypes.h"
#include "engine/itemlist.h"
#include "engine/nameencoding.h"

namespace PelkArchive {

struct IInArchive;  // engine/sevenzipinterfaces.h, kept out of the session's header

class LegacyNames {
public:
    // Takes the names of `items` that hold U+EF80..U+EFFF (bytes the library could not decode) and
    // recovers their bytes; `formatName` is the handler's name as the library spells it, `handler`
    // answers the ZIP flag. Names without such characters cost one scan.
    void Collect(std::wstring_view formatName, IInArchive* handler, const ItemList& items);
    bool Empty() const { return indices_.empty(); }

    // Writes the collected names read with `choice` into `items` and returns the encoding used:
    // Automatic chooses for `language`; a named encoding decodes what it can and keeps the other
    // bytes as U+EF00 + byte; Utf8 (also the outcome when nothing fits) gives back the library's names.
    NameEncoding Apply(NameEncoding choice, std::string_view language, ItemList& items) const;

private:
    std::vector<std::uint32_t> indices_;  // positions in the item list
    // The stored names one after another, each followed by a NUL: one allocation for them all
    // instead of one each, which a list of 100,000 names would feel, and one call to decode them.
    std::string bytes_;
};

// Whether the handler named `formatName` stores names as bytes in the writer's code page.
bool StoresByteNames(std::wstring_view formatName);

}  // namespace PelkArchive
