/*
 * Maps a handler record to what it can write, going by its lower-cased name: 7z and zip have
 * settings of their own, gzip, bzip2 and xz take a level only, and every other handler takes none.
 * CanEncrypt is derived from CompressionSettingsOf, so the two always agree.
 */
#include "engine/formatcapabilities.h"

#include <array>
#include <string>

namespace PelkArchive {

CompressionSettings CompressionSettingsOf(const FormatRecord& format) {
    // Lower-casing makes "7Z" and "7z" map alike.
    const std::wstring name = LowerCase(format.name);
    if (name == L"7z") return CompressionSettings::SevenZip;
    if (name == L"zip") return CompressionSettings::Zip;
    if (HoldsSingleItem(format)) return CompressionSettings::LevelOnly;
    return CompressionSettings::None;
}

bool HoldsSingleItem(const FormatRecord& format) {
    static constexpr std::array<std::wstring_view, 3> kSingleStream = {L"gzip", L"bzip2", L"xz"};
    const std::wstring name = LowerCase(format.name);
    for (const auto single : kSingleStream) {
        if (name == single) return true;
    }
    return false;
}

bool CanEncrypt(const FormatRecord& format) {
    const auto settings = CompressionSettingsOf(format);
    return settings == CompressionSettings::SevenZip || settings == CompressionSettings::Zip;
}

}  // namespace PelkArchive
