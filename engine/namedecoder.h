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
#include <vector>

#include "engine/nameencoding.h"

namespace PelkArchive {

// One encoding's converter, opened once and used for many names; not thread-safe. Decoding Utf8
// reads the bytes as platform/text/utf.h does.
class ByteNameDecoder {
public:
    explicit ByteNameDecoder(NameEncoding encoding);
    ~ByteNameDecoder();
    ByteNameDecoder(const ByteNameDecoder&) = delete;
    ByteNameDecoder& operator=(const ByteNameDecoder&) = delete;

    // The text of `bytes`, or nothing when a byte sequence is not a character of the encoding or
    // decodes to a control character U+0080..U+009F or into the private use area (user-defined
    // characters, and U+EF80..U+EFFF, which stand for bytes).
    std::optional<std::wstring> DecodeStrictly(std::string_view bytes);
    // The text of `bytes`, each byte that is not part of a character kept as U+EF00 + byte, so that
    // it is shown escaped and written back as itself.
    std::wstring DecodeKeepingBytes(std::string_view bytes);

private:
    // Decodes from `bytes` up to the first byte that is not part of a character; returns how many
    // bytes it consumed.
    size_t DecodeRun(std::string_view bytes, std::wstring& out);

    NameEncoding encoding_;
    void* converter_ = nullptr;  // an iconv_t; null for Utf8 and when the C library lacks it
};

// What the detector takes the bytes of `sample` to be, if that is one of NameEncodings() besides
// Utf8. Only the first 64 KiB are looked at.
std::optional<NameEncoding> DetectNameEncoding(std::string_view sample);

struct NameReading {
    NameEncoding encoding = NameEncoding::Utf8;
    std::vector<std::wstring> texts;  // one per name, in order; empty when `encoding` is Utf8
};

// The encoding to read `names` in (see the top of this file) and the names read in it; Utf8 and no
// texts when none fits. `language` as UserLanguage() gives it.
NameReading ReadNamesAutomatically(const std::vector<std::string>& names, std::string_view language);

}  // namespace PelkArchive
