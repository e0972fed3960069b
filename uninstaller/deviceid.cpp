/*
 * Builds the report's device identifier and hands it out through ReportLog::getGUID. getGUID first
 * reads the configured disk's ATA identify data; the serial, model and firmware fields are
 * converted and cleaned into "MODEL_SERIAL". When the disk gives no data or an empty serial, it
 * uses "MACHINEID_FSID", built from the machine id file and the current folder's file system id.
 * KeyedDeviceId then replaces every character with one derived from an HMAC-SHA-256 stream,
 * keeping the identifier's shape. The result is copied into the caller's buffer.
 */
#include "uninstaller/deviceid.h"

#include <fcntl.h>
#include <linux/hdreg.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/text/utf.h"
#include "uninstaller/uninstallersettings.h"

namespace Marlo::core {

namespace {

// A byte range within the 512 identify bytes.
struct TextField {
    std::size_t offset;
    std::size_t length;
};

// In the order they are converted.
constexpr TextField kSerialField{20, 20};
constexpr TextField kModelField{54, 40};
constexpr TextField kFirmwareField{46, 8};
constexpr std::size_t kTextLimit = 63;

// The lengths are even, so every byte is swapped with its partner; for example, "SI" becomes "IS".
void SwapWordBytes(IdentifyData& data, TextField field) {
    for (std::size_t at = field.offset; at + 1 < field.offset + field.length; at += 2)
        std::swap(data[at], data[at + 1]);
}

void ConvertField(IdentifyData& data, TextField field) {
    SwapWordBytes(data, field);
    std::uint8_t* start = data.data() + field.offset;
    std::size_t first = 0;
    while (first < field.length && start[first] == ' ')
        ++first;
    // The vacated bytes at the end keep what they held: a field with leading blanks ends with a
    // copy of its last characters, as the identifier has always been read.
    if (first > 0 && first < field.length) std::memmove(start, start + first, field.length - first);
    // A field that is all blanks ends up all zeros and so reads as empty text; an empty serial
    // makes DeviceIdFromIdentifyData return nothing.
    for (std::size_t at = field.length; at > 0 && start[at - 1] == ' '; --at)
        start[at - 1] = 0;
}

// The bytes from `offset` to the first zero byte or the end of the data.
std::string TextAt(const IdentifyData& data, std::size_t offset) {
    // Only a zero byte stops the text, not the end of the field.
    std::string text;
    for (std::size_t at = offset; at < data.size() && data[at] != 0; ++at)
        text.push_back(static_cast<char>(data[at]));
    return text;
}

std::wstring Cleaned(const std::string& text) {
    std::wstring cleaned;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Any other byte, blanks included, becomes 'X'; for example, "ST 1000" becomes "STX1000".
        const bool kept = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= 'a' && byte <= 'z') || byte == '-';
        cleaned.push_back(kept ? static_cast<wchar_t>(byte) : L'X');
        // Stops after 63 characters.
        if (cleaned.size() == kTextLimit) break;
    }
    return cleaned;
}

bool IsHexDigit(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// A part is written in hexadecimal digits when it holds nothing else (besides "-").
bool IsHexPart(std::wstring_view part) {
    return std::all_of(part.begin(), part.end(), [](wchar_t c) { return IsHexDigit(c) || c == L'-'; });
}

enum class PartKind { Text, LowerHex, UpperHex };

// A part in hexadecimal digits keeps to them, in the case its letters have (upper without any).
PartKind KindOf(std::wstring_view part) {
    // Examples: "1a2b" gives LowerHex, "1234" gives UpperHex because it has no letters, and
    // "Disk-7" gives Text.
    if (!IsHexPart(part)) return PartKind::Text;
    return std::any_of(part.begin(), part.end(), [](wchar_t c) { return c >= L'a' && c <= L'f'; })
               ? PartKind::LowerHex
               : PartKind::UpperHex;
}

wchar_t Replacement(wchar_t c, std::uint8_t byte, PartKind kind) {
    const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    // The "-" and "_" characters, and any other non-alphanumeric character, are kept.
    if (!letter && !(c >= L'0' && c <= L'9')) return c;
    if (kind == PartKind::LowerHex) return L"0123456789abcdef"[byte % 16];
    if (kind == PartKind::UpperHex) return L"0123456789ABCDEF"[byte % 16];
    // Example with byte 60: in a Text part, '7' becomes '0' (60 % 10) and 'q' becomes 'i' (60 % 26
    // = 8); in an UpperHex part, any digit or letter becomes 'C' (60 % 16 = 12).
    if (c >= L'0' && c <= L'9') return static_cast<wchar_t>(L'0' + byte % 10);
    return static_cast<wchar_t>((c >= L'a' ? L'a' : L'A') + byte % 26);
}

// HMAC-SHA-256(key, text + counter byte) for counter 0, 1, ... until `count` bytes are there.
std::vector<std::uint8_t> KeyStream(const std::string& key, const std::string& text, std::size_t count) {
    std::vector<std::uint8_t> stream;
    // Each digest is 32 bytes, so a count of 40 takes counters 0 and 1 and gives 64 bytes; callers
    // read only the first `count`.
    for (std::uint8_t counter = 0; stream.size() < count; ++counter) {
        const std::string input = text + static_cast<char>(counter);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
                  reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest, &length))
            return std::vector<std::uint8_t>(count, 0);
        stream.insert(stream.end(), digest, digest + length);
    }
    return stream;
}

// A 32-digit machine id written as a GUID; any other text as it is.
std::wstring AsGuidText(const std::wstring& machineId) {
    // A 32-digit id is split 8-4-4-4-12; anything else, including the empty id of an unreadable
    // file, is returned unchanged.
    if (machineId.size() != 32 || !IsHexPart(machineId)) return machineId;
    return machineId.substr(0, 8) + L"-" + machineId.substr(8, 4) + L"-" + machineId.substr(12, 4) + L"-" +
           machineId.substr(16, 4) + L"-" + machineId.substr(20);
}

std::wstring MachineId(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    // Only the first line is read; a missing file leaves it empty.
    std::getline(in, line);
    std::wstring id;
    for (char c : line) {
        // Non-hex characters are skipped and letters lowercased; reading stops after 32 digits.
        if (IsHexDigit(static_cast<unsigned char>(c))) id.push_back(static_cast<wchar_t>(std::tolower(c)));
        if (id.size() == 32) break;
    }
    return id;
}

std::uint32_t CurrentFileSystemId() {
    struct statvfs info {};
    // Gives 0 when statvfs fails; f_fsid is cut to 32 bits.
    if (::statvfs(".", &info) != 0) return 0;
    return static_cast<std::uint32_t>(info.f_fsid);
}

}  // namespace

// `data` is taken by copy, so the conversion leaves the caller's data untouched.
std::optional<std::wstring> DeviceIdFromIdentifyData(IdentifyData data) {
    ConvertField(data, kSerialField);
    ConvertField(data, kModelField);
    ConvertField(data, kFirmwareField);
    // All three fields are converted before any text is read, because a serial without a zero byte
    // runs on past byte 39 into the firmware bytes.
    const std::string serial = TextAt(data, kSerialField.offset);
    if (serial.empty()) return std::nullopt;
    return Cleaned(TextAt(data, kModelField.offset)) + L"_" + Cleaned(serial);
}

std::wstring FallbackDeviceId(const std::wstring& machineId, std::uint32_t fileSystemId) {
    wchar_t serial[9];
    // The size of 9 includes the terminator, so all eight digits fit; for example, 0x1A2B gives
    // "00001A2B".
    std::swprintf(serial, 9, L"%08X", fileSystemId);
    return AsGuidText(machineId) + L"_" + serial;
}

std::wstring KeyedDeviceId(const std::string& key, const std::wstring& deviceId) {
    // One stream byte is used per character, indexed by position in `deviceId`, while the HMAC
    // input is the UTF-8 form of the text.
    const auto stream = KeyStream(key, Platform::Utf8FromWide(deviceId), deviceId.size());
    std::wstring keyed;
    std::size_t partStart = 0;
    // Splits at "_" and handles each part with its own kind; because of "<=", an empty id or a
    // trailing "_" still yields a final empty part; "WDC-1_5A3F" has the parts "WDC-1" (Text) and
    // "5A3F" (UpperHex).
    while (partStart <= deviceId.size()) {
        auto partEnd = deviceId.find(L'_', partStart);
        if (partEnd == std::wstring::npos) partEnd = deviceId.size();
        const std::wstring_view part(deviceId.data() + partStart, partEnd - partStart);
        const PartKind kind = KindOf(part);
        for (std::size_t at = partStart; at < partEnd; ++at)
            keyed.push_back(Replacement(deviceId[at], stream[at], kind));
        if (partEnd == deviceId.size()) break;
        keyed.push_back(L'_');
        partStart = partEnd + 1;
    }
    return keyed;
}

std::optional<IdentifyData> ReadIdentifyData(const std::filesystem::path& disk) {
    const int fd = ::open(disk.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    IdentifyData data{};
    const bool answered = ::ioctl(fd, HDIO_GET_IDENTITY, data.data()) == 0;
    ::close(fd);
    if (!answered) return std::nullopt;
    // The kernel hands out the text fields in reading order; the disk's own order has the bytes of
    // each word swapped, which is what the conversion starts from.
    for (TextField field : {kSerialField, kModelField, kFirmwareField})
        SwapWordBytes(data, field);
    return data;
}

void ReportLog::getGUID(wchar_t* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) return;
    buffer[0] = L'\0';
    const auto& settings = PelkUninstaller::Settings();
    std::optional<std::wstring> id;
    if (const auto data = ReadIdentifyData(settings.identifyDisk)) id = DeviceIdFromIdentifyData(*data);
    // This fallback is used when the disk cannot be read or its serial is empty.
    if (!id) id = FallbackDeviceId(MachineId(settings.machineIdFile), CurrentFileSystemId());
    const std::wstring keyed = KeyedDeviceId(settings.deviceKey, *id);
    // One character is kept for the terminator: capacity 10 with a 40-character id copies 9.
    const std::size_t length = std::min(keyed.size(), capacity - 1);
    std::wmemcpy(buffer, keyed.data(), length);
    buffer[length] = L'\0';
}

}  // namespace Marlo::core
