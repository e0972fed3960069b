// Turning the bytes of names into text in one legacy encoding, and choosing that encoding for all
// the byte names of an archive at once.
//
// The choice: the encoding the detector names, when every name decodes strictly in it; else the
// first candidate in the user's order in which every name decodes strictly (a single-byte code
// page only where IsNativeSingleByte allows it); else none. Several East Asian encodings often
// accept the same bytes (Big5 names decode as GBK, mostly into rarer characters), which is where
// the detector breaks the tie. It is asked only when the names hold at least 16 bytes that are
// not ASCII: on fewer it guesses, so the user's language decides.
//
// The detector is uchardet: among the Debian packages it names every candidate here, the Cyrillic
// DOS code page included, and answers nothing rather than a guess on a few short names. ICU's
// detector knows no Cyrillic DOS code page and rates all East Asian candidates alike on samples as
// short as names. Decoding is the C library's iconv, which has every candidate built in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/nameencoding.h"

namespace PelkArchive {

// One encoding's converter, opened once and used for many names; not thread-safe. Decoding Utf8
// reads the bytes as platform/text/utf.h does. Each call replaces `text`, reusing its storage: a
// list of 100,000 names is decoded without allocating for each.
class ByteNameDecoder {
public:
    explicit ByteNameDecoder(NameEncoding encoding);
    ~ByteNameDecoder();
    ByteNameDecoder(const ByteNameDecoder&) = delete;
    ByteNameDecoder& operator=(const ByteNameDecoder&) = delete;

    // False when a byte sequence is not a character of the encoding or decodes to a control
    // character U+0080..U+009F or into the private use area (user-defined characters, and
    // U+EF80..U+EFFF, which stand for bytes); `text` is then unspecified.
    bool DecodeStrictly(std::string_view bytes, std::wstring& text);
    // Every byte that is not part of a character is kept as U+EF00 + byte, so that it is shown
    // escaped and written back as itself.
    void DecodeKeepingBytes(std::string_view bytes, std::wstring& text);

private:
    // Appends what decodes of `bytes` up to the first byte that is not part of a character;
    // returns how many bytes that was.
    size_t DecodeRun(std::string_view bytes, std::wstring& out);

    NameEncoding encoding_;
    void* converter_ = nullptr;  // an iconv_t; null for Utf8 and when the C library lacks it
};

// What the detector takes the bytes of `sample` to be, if that is one of NameEncodings() besides
// Utf8. Only the first 64 KiB are looked at.
std::optional<NameEncoding> DetectNameEncoding(std::string_view sample);

// The encoding to read `names` in (see the top of this file); Utf8 when none fits. `names` are the
// stored names one after another, each followed by a NUL (which no name holds), so that the
// converter is called once for them all instead of once a name. `decoded` receives them decoded,
// each followed by L'\0'; empty for Utf8. `language` as UserLanguage() gives it.
NameEncoding ChooseNameEncoding(std::string_view names, std::string_view language, std::wstring& decoded);

}  // namespace PelkArchive
