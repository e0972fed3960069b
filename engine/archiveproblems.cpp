/*
 * Turns the flag words a handler reports into fixed English phrases, and merges and joins lists of
 * such phrases. ProblemFlagWords maps set bits to table entries in bit order, Add merges another
 * report into this one without repeating a phrase, and Words joins errors and then warnings into
 * one line.
 */
#include "engine/archiveproblems.h"

#include <algorithm>
#include <iterator>

namespace PelkArchive {

namespace {

// Bit n of a flag word is entry n.
constexpr const wchar_t* kFlagWords[] = {
    L"Is not archive",
    L"Headers Error",
    L"Headers Error in encrypted archive. Wrong password?",
    L"Unavailable start of archive",
    L"Unconfirmed start of archive",
    L"Unexpected end of archive",
    L"There are data after the end of archive",
    L"Unsupported method",
    L"Unsupported feature",
    L"Data Error",
    L"CRC Error",
};

// A linear search keeps the first copy and the order of first arrival.
void AddWord(std::vector<std::wstring>& words, const std::wstring& word) {
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
}

}  // namespace

std::vector<std::wstring> ProblemFlagWords(std::uint32_t flags) {
    std::vector<std::wstring> words;
    // Bits past the table are ignored. For example, flags 0x41 (bits 0 and 6) give "Is not
    // archive" and then "There are data after the end of archive".
    for (size_t bit = 0; bit < std::size(kFlagWords); ++bit) {
        if (flags & (1u << bit)) words.emplace_back(kFlagWords[bit]);
    }
    return words;
}

// Duplicates within `other` are dropped too, since each word is checked against the list as it
// grows.
void ArchiveProblems::Add(const ArchiveProblems& other) {
    for (const auto& word : other.errors)
        AddWord(errors, word);
    for (const auto& word : other.warnings)
        AddWord(warnings, word);
}

std::wstring ArchiveProblems::Words() const {
    std::wstring joined;
    for (const auto* list : {&errors, &warnings}) {
        for (const auto& word : *list)
            joined += (joined.empty() ? L"" : L"; ") + word;
    }
    return joined;
}

}  // namespace PelkArchive
