// The device identifier of the uninstall report.
//
// Its inputs are the first disk's ATA identify data (model and serial number) or, when the disk
// has none, the machine's id and the file system id of the current folder. Those never leave the
// machine as they are: what is sent is a keyed hash (HMAC-SHA-256, the key a build setting) of
// them, written in the same characters and the same shape, so that the report service reads it
// as it reads any identifier.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Marlo::core {

// The 512 bytes of ATA IDENTIFY DEVICE data as a disk answers them (text fields in 16-bit words
// with their two bytes swapped).
using IdentifyData = std::array<std::uint8_t, 512>;

// "MODEL_SERIAL" from identify data: the serial number (bytes 20-39), model number (54-93) and
// firmware revision (46-53) are converted in place (bytes of each word swapped, leading blanks
// moved out leaving the field's last bytes as they were, trailing blanks zeroed); a text runs
// from its field's start to the first zero byte, on into the following data when the field has
// none. Blanks become "_", then anything but a digit, an ASCII letter or "-" becomes "X"; each
// text keeps at most 63 characters. Nothing when the serial text is empty.
std::optional<std::wstring> DeviceIdFromIdentifyData(IdentifyData data);

// "MACHINEID_XXXXXXXX": the machine id text and the file system id as eight upper-case
// hexadecimal digits.
std::wstring FallbackDeviceId(const std::wstring& machineId, std::uint32_t fileSystemId);

// The identifier as sent: every character of `deviceId` replaced by one taken from
// HMAC-SHA-256(key, deviceId) of the same kind (a digit by a digit, a letter by a letter of the
// same case, within A-F or a-f for a part that is hexadecimal), "-" and "_" kept. The machine id
// part of a fallback identifier is written as a GUID (8-4-4-4-12 lower-case digits), the form the
// service knows.
std::wstring KeyedDeviceId(const std::string& key, const std::wstring& deviceId);

// The identify data of `disk` through the disk ioctl, opened read-only; nothing when it cannot
// be opened or has no ATA identify data (NVMe, virtio and most virtual disks).
std::optional<IdentifyData> ReadIdentifyData(const std::filesystem::path& disk);

class ReportLog {
public:
    // Fills `buffer` (capacity in characters, terminator included) with the keyed identifier of
    // this machine, cut to fit; does nothing for a null buffer or a capacity of 0.
    static void getGUID(wchar_t* buffer, std::size_t capacity);
};

}  // namespace Marlo::core
