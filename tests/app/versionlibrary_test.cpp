/*
 * Checks that the version text linked into the program matches what ReadInstalledVersion loads
 * from the built binaries. A folder with no PelkVersion.so, or one that is not a library, gives
 * nullopt.
 */
#include "platform/system/versionlibrary.h"

#include <gtest/gtest.h>

#include "app/pelkversion/pelkversion.h"
#include "tests/support/testsupport.h"

namespace {

TEST(VersionLibrary, LinkedAndLoadedBindingsAgree) {
    const char16_t* linked = GetPelkVersion();
    ASSERT_NE(linked, nullptr);
    // The same pointer on each call shows the text is held in storage that outlives the call.
    EXPECT_EQ(linked, GetPelkVersion()) << "the same text on every call";
    EXPECT_EQ(std::u16string(linked), u"3.0.0.0");
    EXPECT_EQ(Platform::ReadInstalledVersion(PelkTest::BinaryFolder()),
              std::optional<std::wstring>(L"3.0.0.0"));
    PelkTest::TempDir empty;
    EXPECT_EQ(Platform::ReadInstalledVersion(empty.Path()), std::nullopt);
    PelkTest::WriteFile(empty / "PelkVersion.so", "not a library");
    EXPECT_EQ(Platform::ReadInstalledVersion(empty.Path()), std::nullopt);
}

}  // namespace
