#include "engine/newarchiveformat.h"

#include <gtest/gtest.h>

namespace {

using namespace PelkArchive;

// The format of a new archive was taken from its name with two different case rules, so
// "backup.7Z" became a ZIP archive in one place and a 7z archive in another.
TEST(NewArchiveFormatFromName, Table) {
    const struct {
        const char* name;
        std::optional<ArchiveFormat> format;
    } rows[] = {
        {"a.zip", ArchiveFormat::Zip},
        {"a.ZIP", ArchiveFormat::Zip},
        {"dir/a.Zip", ArchiveFormat::Zip},
        {"a.7z", ArchiveFormat::SevenZip},
        {"a.7Z", ArchiveFormat::SevenZip},
        {"a.tar.7z", ArchiveFormat::SevenZip},
        {"a.7z.zip", ArchiveFormat::Zip},
        {"a.7z.001", std::nullopt},
        {"a.tar", std::nullopt},
        {"a.zipx", std::nullopt},
        {"a", std::nullopt},
        {".zip", std::nullopt},  // a hidden file's whole name, not an extension
        {"a.zip/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(NewArchiveFormatFromName(row.name), row.format) << row.name;
}

}  // namespace
