// What the engine library reports about an archive as a whole, as opposed to one item: read after
// opening and after each extraction or test from the archive properties for error and warning
// flags and texts (beyond the item properties the session otherwise reads; the reading is in
// engine/archiveproblemreader.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace PelkArchive {

// Bits of ArchiveProperty::kErrorFlags and kWarningFlags that the engine itself looks for.
namespace ProblemFlag {
constexpr std::uint32_t kDataAfterEnd = 1u << 6;
}  // namespace ProblemFlag

// In the English words the library's own command line prints for them.
struct ArchiveProblems {
    // The archive is damaged: "Unexpected end of archive", "Headers Error", "Data Error", ...
    std::vector<std::wstring> errors;
    // It reads, but not cleanly: "There are data after the end of archive", ...
    std::vector<std::wstring> warnings;

    bool Empty() const { return errors.empty() && warnings.empty(); }
    // Adds what `other` says and this does not.
    void Add(const ArchiveProblems& other);
    // Errors, then warnings, joined by "; ".
    std::wstring Words() const;
};

// The words for the bits of an error or warning flag word, lowest bit first; unknown bits are left
// out.
std::vector<std::wstring> ProblemFlagWords(std::uint32_t flags);

}  // namespace PelkArchive
