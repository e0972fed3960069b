/*
 * Checks how ChooseExtractDecoder sends each archive format either to the engine or to libarchive,
 * based on the codec names the loaded library reports. It also checks that the engine's format
 * table carries the same choice. The table-driven case shows that only the RAR formats can go to
 * libarchive, that names and codecs are compared without regard to case, and that an empty codec
 * list keeps the engine.
 */
#include "engine/decoderchoice.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using namespace PelkArchive;
using Names = std::vector<std::wstring>;

// The rows show that Rar stays with the engine when Rar1, Rar2 and Rar3 are listed, but not when
// Rar3 is missing. They also show that Rar5 needs more than the three older codecs.
TEST(DecoderChoice, RarGoesToLibarchiveOnlyWithoutItsCodecs) {
    const Names withoutRar = {L"LZMA2", L"Deflate", L"Copy", L"7zAES", L"AES256CBC"};
    const Names withRar = {L"LZMA2", L"Rar1", L"Rar2", L"Rar3", L"Rar5", L"Copy"};
    const struct {
        const char* name;
        const wchar_t* format;
        Names codecs;
        ExtractDecoder expected;
    } rows[] = {
        {"rar4 without codecs", L"Rar", withoutRar, ExtractDecoder::Libarchive},
        {"rar5 without codecs", L"Rar5", withoutRar, ExtractDecoder::Libarchive},
        {"name in another case", L"rAR5", withoutRar, ExtractDecoder::Libarchive},
        {"rar4 with codecs", L"Rar", withRar, ExtractDecoder::Engine},
        {"rar5 with codecs", L"Rar5", withRar, ExtractDecoder::Engine},
        {"rar4 missing one of its codecs", L"Rar", {L"Rar1", L"Rar2", L"Rar5"}, ExtractDecoder::Libarchive},
        {"rar5 with only the older codecs", L"Rar5", {L"Rar1", L"Rar2", L"Rar3"}, ExtractDecoder::Libarchive},
        {"codec names in another case", L"Rar", {L"RAR1", L"rar2", L"Rar3"}, ExtractDecoder::Engine},
        {"other formats", L"7z", withoutRar, ExtractDecoder::Engine},
        {"a library that reports no codecs", L"Rar", {}, ExtractDecoder::Engine},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ChooseExtractDecoder(row.format, row.codecs), row.expected) << row.name;
}

// The real library of this system lists RAR archives without being able to decode them.
TEST(DecoderChoice, FormatTableNamesTheDecoder) {
    std::map<std::wstring, ExtractDecoder> decoders;
    // The map is keyed by format name, and at() throws when a format is missing, which fails the
    // test.
    for (const auto& format : PelkTest::LoadedEngine().Formats())
        decoders[format.name] = format.decoder;
    EXPECT_EQ(decoders.at(L"Rar"), ExtractDecoder::Libarchive);
    EXPECT_EQ(decoders.at(L"Rar5"), ExtractDecoder::Libarchive);
    EXPECT_EQ(decoders.at(L"7z"), ExtractDecoder::Engine);
    EXPECT_EQ(decoders.at(L"zip"), ExtractDecoder::Engine);
}

}  // namespace
