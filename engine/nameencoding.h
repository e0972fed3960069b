// The encodings item names stored as bytes can be read in, and the order in which they are tried
// for a user. Archivers on Windows write names without a Unicode marker in the system's code page
// (the OEM one for ZIP), so an archive from a Chinese system holds GBK bytes, one from a Japanese
// system Shift_JIS, and so on; the engine library cannot know which, and hands over every byte that
// is not UTF-8 as U+EF00 + byte (platform/text/utf.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PelkArchive {

// Automatic is a choice, never a result: reading names always ends in one of the others. Utf8 is
// the result also when names that are not UTF-8 decode in no candidate and keep their bytes.
enum class NameEncoding : std::int32_t {
    Automatic = 0,
    Utf8,
    Gb18030,   // also GBK and GB2312, which it contains
    Big5,      // as Windows writes it (code page 950)
    ShiftJis,  // as Windows writes it (code page 932): 0x5C and 0x7E stay ASCII
    EucKr,     // as Windows writes it (code page 949, unified Hangul)
    Cp866,     // Cyrillic DOS, the OEM code page of Russian Windows
    Koi8R,
    Cp1251,  // Cyrillic Windows
};

struct NameEncodingInfo {
    NameEncoding encoding;
    const char* key;        // what `pelkarc --name-encoding` takes and prints, lower case
    const char* converter;  // the C library's converter name; empty for Utf8
    const wchar_t* label;   // what a window shows
    bool singleByte;        // every byte string decodes, so decoding proves nothing
};

// Every encoding but Automatic, Utf8 first, then the candidates in the order of a Chinese user.
const std::vector<NameEncodingInfo>& NameEncodings();
const NameEncodingInfo& InfoOf(NameEncoding encoding);

// "auto", a key of NameEncodings() or a common other name of one ("gb18030", "cp936", "sjis",
// "cp932", "cp950", "cp949", "uhc", "ibm866", "windows-1251", "utf8"), in any letter case.
std::optional<NameEncoding> NameEncodingFromName(std::string_view name);

// The user's language as the C library's environment names it: LC_ALL, then LC_MESSAGES, then
// LANG, the first that is set and not empty ("zh_TW.UTF-8"); empty when none is.
std::string UserLanguage();

// The legacy candidates for `language`, most likely first: the user's own code page, then the
// other East Asian ones, then the single-byte ones. Chinese order for a language not listed (also
// "C" and "POSIX"): the program's users are mostly Chinese.
std::vector<NameEncoding> CandidateOrder(std::string_view language);

// Whether a single-byte code page may be chosen without the detector naming it: only for the
// languages whose systems write it. Any byte string decodes in a single-byte code page, so for
// everyone else it would turn every undecodable name into letters.
bool IsNativeSingleByte(NameEncoding encoding, std::string_view language);

}  // namespace PelkArchive
