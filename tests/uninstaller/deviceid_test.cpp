// The device identifier: reading ATA identify data as the report service has always read it, the
// fallback, and that only a keyed hash of either leaves the machine, in the same shape.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "platform/text/utf.h"
#include "tests/support/testsupport.h"
#include "uninstaller/deviceid.h"
#include "uninstaller/uninstallersettings.h"

namespace {

using Marlo::core::IdentifyData;

// Identify data as a disk answers it: `text` written into the field at `offset` with the bytes of
// every word swapped, the rest of the field blank.
void PutField(IdentifyData& data, std::size_t offset, std::size_t length, const std::string& text) {
    std::string field = text;
    field.resize(length, ' ');
    for (std::size_t at = 0; at < length; at += 2) {
        data[offset + at] = static_cast<std::uint8_t>(field[at + 1]);
        data[offset + at + 1] = static_cast<std::uint8_t>(field[at]);
    }
}

IdentifyData Disk(const std::string& serial, const std::string& model,
                  const std::string& firmware = "01.01A01") {
    IdentifyData data{};
    PutField(data, 20, 20, serial);
    PutField(data, 54, 40, model);
    PutField(data, 46, 8, firmware);
    return data;
}

struct IdentifyCase {
    const char* name;
    IdentifyData data;
    const wchar_t* expected;
};

class IdentifyDataReading : public testing::TestWithParam<IdentifyCase> {};

TEST_P(IdentifyDataReading, GivesModelAndSerialAsTheServiceKnowsThem) {
    const auto id = Marlo::core::DeviceIdFromIdentifyData(GetParam().data);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*id, GetParam().expected);
}

IdentifyData SerialRunningOn() {
    // Eight blanks, then twelve characters: the moved text ends with a copy of the last eight, and
    // with no zero byte of its own the text runs on into the words after the field.
    auto data = Disk("        ABCDEFGHIJKL", "WDC WD10EZEX-08WN4A0");
    data[40] = 'Q';
    data[41] = 'R';
    return data;
}

INSTANTIATE_TEST_SUITE_P(
    Uninstaller, IdentifyDataReading,
    testing::Values(IdentifyCase{"ModelBlanksBecomeX", Disk("WD-WCC6Y0123456", "WDC WD10EZEX-08WN4A0"),
                                 L"WDCXWD10EZEX-08WN4A0_WD-WCC6Y0123456"},
                    IdentifyCase{"LeadingBlanksLeaveTheFieldsEndBehind",
                                 Disk("        ABCDEFGHIJKL", "WDC WD10EZEX-08WN4A0"),
                                 L"WDCXWD10EZEX-08WN4A0_ABCDEFGHIJKLEFGHIJKL"},
                    IdentifyCase{"ASerialWithoutEndRunsOn", SerialRunningOn(),
                                 L"WDCXWD10EZEX-08WN4A0_ABCDEFGHIJKLEFGHIJKLQR"},
                    IdentifyCase{"OtherCharactersBecomeX", Disk("S/N_12.34", "Disk (tm) #1"),
                                 L"DiskXXtmXXX1_SXNX12X34"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceId, ADiskWithoutSerialHasNoIdentifier) {
    EXPECT_FALSE(Marlo::core::DeviceIdFromIdentifyData(Disk("", "Some Model")).has_value());
}

TEST(DeviceId, TextsStopAt63Characters) {
    auto data = Disk("SERIAL", "");
    std::memset(data.data() + 54, 'M', 40);  // no zero: the model runs on to the end of the data
    std::memset(data.data() + 94, 'N', 512 - 94);
    const auto id = Marlo::core::DeviceIdFromIdentifyData(data);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->find(L'_'), 63u);
}

TEST(DeviceId, FallbackIsTheMachineIdAsAGuidAndTheFileSystemId) {
    EXPECT_EQ(Marlo::core::FallbackDeviceId(L"0123456789abcdef0123456789abcdef", 0xBEEF),
              L"01234567-89ab-cdef-0123-456789abcdef_0000BEEF");
    EXPECT_EQ(Marlo::core::FallbackDeviceId(L"", 0x1A2B3C4D), L"_1A2B3C4D");
}

struct ShapeCase {
    const char* name;
    const wchar_t* deviceId;
    const char* shape;
};

class KeyedIdentifier : public testing::TestWithParam<ShapeCase> {};

TEST_P(KeyedIdentifier, KeepsTheShapeAndHidesTheInputs) {
    const std::wstring id = GetParam().deviceId;
    const auto keyed = Marlo::core::KeyedDeviceId("a product key", id);
    EXPECT_TRUE(std::regex_match(Platform::Utf8FromWide(keyed), std::regex(GetParam().shape)))
        << Platform::Utf8FromWide(keyed);
    EXPECT_EQ(keyed.size(), id.size());
    // No part of the input survives: compare every run of 6 characters.
    for (std::size_t at = 0; at + 6 <= id.size(); ++at) {
        const auto piece = id.substr(at, 6);
        if (piece.find_first_not_of(L"-_") != std::wstring::npos) {
            EXPECT_EQ(keyed.find(piece), std::wstring::npos);
        }
    }
    EXPECT_EQ(keyed, Marlo::core::KeyedDeviceId("a product key", id)) << "the same machine reads the same";
    EXPECT_NE(keyed, Marlo::core::KeyedDeviceId("another key", id)) << "only the key holder can link it";
}

INSTANTIATE_TEST_SUITE_P(
    Uninstaller, KeyedIdentifier,
    testing::Values(
        ShapeCase{
            "Disk", L"WDCXWD10EZEX-08WN4A0_WD-WCC6Y0123456",
            "[A-Z]{6}[0-9]{2}[A-Z]{4}-[0-9]{2}[A-Z]{2}[0-9][A-Z][0-9]_[A-Z]{2}-[A-Z]{3}[0-9][A-Z][0-9]{7}"},
        ShapeCase{"Fallback", L"01234567-89ab-cdef-0123-456789abcdef_0000BEEF",
                  "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}_[0-9A-F]{8}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceId, TheMachineIdNeverLeavesInTheClear) {
    // This machine's own inputs: the disk of the settings is missing, so the fallback is used.
    PelkTest::TempDir folder;
    const auto machineId = folder / "machine-id";
    std::FILE* file = std::fopen(machineId.c_str(), "w");
    std::fputs("4c4c4544003957108052b4c04f384d32\n", file);
    std::fclose(file);
    auto settings = PelkUninstaller::BuildSettings();
    settings.identifyDisk = folder / "no-disk";
    settings.machineIdFile = machineId;
    PelkUninstaller::ReplaceUninstallerSettings(settings);
    wchar_t buffer[260];
    Marlo::core::ReportLog::getGUID(buffer, 260);
    const std::string id = Platform::Utf8FromWide(buffer);
    PelkUninstaller::ReplaceUninstallerSettings(PelkUninstaller::BuildSettings());
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}_[0-9A-F]{8}")))
        << id;
    EXPECT_EQ(id.find("4c4c4544"), std::string::npos);

    wchar_t small[8] = {L'x', L'x'};
    Marlo::core::ReportLog::getGUID(small, 8);
    EXPECT_EQ(std::wcslen(small), 7u) << "cut to the buffer";
    Marlo::core::ReportLog::getGUID(nullptr, 260);
    small[0] = L'x';
    Marlo::core::ReportLog::getGUID(small, 0);
    EXPECT_EQ(small[0], L'x');
}

}  // namespace
