#include "engine/missingvolumes.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <system_error>

#include "engine/multistream.h"
#include "engine/regularinputfile.h"
#include "platform/text/utf.h"

namespace PelkArchive {

namespace {

constexpr std::uint32_t kMaxVolumeNumber = 99999;  // numbers beyond are not looked for
constexpr UInt64 kSevenZipStartHeaderSize = 32;
const unsigned char kSevenZipSignature[] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
// The end record is 22 bytes and may be followed by a comment of up to 65535 bytes.
constexpr UInt64 kZipEndSearch = 22 + 65535;

const wchar_t kOneMissing[] = L"Missing volume: ";
const wchar_t kSeveralMissing[] = L"Missing volumes: ";
const wchar_t kEndMissing[] = L" and any after it";
const wchar_t kCountOpen[] = L" (the set has ";
const wchar_t kCountClose[] = L" volumes)";
const wchar_t kRangeDash[] = L"\u2013";

// The set's files: "photos.7z" and ".NNN" numbers as the volume writer names them.
struct SetFiles {
    std::filesystem::path folder;
    std::wstring base;  // the file name without the number, "photos.7z"
    std::set<std::uint32_t> present;

    std::filesystem::path PathOf(std::uint32_t number) const {
        return folder / Platform::PathFromWide(base + VolumeSuffix(number));
    }
    std::uint32_t Highest() const { return present.empty() ? 0 : *present.rbegin(); }
    // The last number of the run from .001 without a gap; 0 without .001.
    std::uint32_t RunEnd() const {
        std::uint32_t number = 0;
        while (present.count(number + 1))
            ++number;
        return number;
    }
};

// The number of a volume name of `base`: the suffix the writer gives it, and nothing else.
std::optional<std::uint32_t> VolumeNumber(const std::wstring& name, const std::wstring& base) {
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0) return {};
    const std::wstring suffix = name.substr(base.size());
    if (suffix.size() > 7 || suffix[0] != L'.') return {};
    std::uint32_t number = 0;
    for (size_t i = 1; i < suffix.size(); ++i) {
        if (suffix[i] < L'0' || suffix[i] > L'9') return {};
        number = number * 10 + static_cast<std::uint32_t>(suffix[i] - L'0');
    }
    if (number == 0 || number > kMaxVolumeNumber || VolumeSuffix(number) != suffix) return {};
    return number;
}

SetFiles ListSetFiles(const std::filesystem::path& member) {
    SetFiles files;
    files.folder = member.parent_path();
    files.base = Platform::WideFromPath(std::filesystem::path(member).replace_extension().filename());
    std::error_code error;
    const auto folder = files.folder.empty() ? std::filesystem::path(".") : files.folder;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const auto number = VolumeNumber(Platform::WideFromPath(it->path().filename()), files.base);
        if (number && IsRegularInputFile(it->path())) files.present.insert(*number);
    }
    return files;
}

// Up to `count` bytes of `path` from `offset` (fewer at its end); empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path, UInt64 offset, size_t count) {
    Com::ComPtr<CInFileStream> stream;
    if (OpenRegularInputFile(path, stream) != InputFileResult::Opened) return {};
    if (stream->Seek(static_cast<Int64>(offset), 0, nullptr) != S_OK) return {};
    std::string bytes(count, '\0');
    size_t done = 0;
    while (done < count) {
        UInt32 processed = 0;
        const auto wanted = static_cast<UInt32>(std::min<size_t>(count - done, 1u << 20));
        if (stream->Read(bytes.data() + done, wanted, &processed) != S_OK || processed == 0) break;
        done += processed;
    }
    bytes.resize(done);
    return bytes;
}

UInt64 FileSize(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

UInt64 LittleEndian64(const std::string& bytes, size_t at) {
    UInt64 value = 0;
    for (size_t i = 0; i < 8; ++i)
        value |= static_cast<UInt64>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// A 7z archive's start header gives where its last header ends, which is the archive's size; every
// volume but the last has the size of the first. 0 when the first volume is no 7z archive or says
// nothing usable (a start header still zeroed by an unfinished write).
std::uint32_t SevenZipVolumeCount(const SetFiles& files) {
    if (!files.present.count(1)) return 0;
    const std::string head = ReadBytes(files.PathOf(1), 0, kSevenZipStartHeaderSize);
    if (head.size() < kSevenZipStartHeaderSize ||
        std::memcmp(head.data(), kSevenZipSignature, sizeof kSevenZipSignature) != 0)
        return 0;
    const UInt64 offset = LittleEndian64(head, 12);
    const UInt64 size = LittleEndian64(head, 20);
    const UInt64 volumeSize = FileSize(files.PathOf(1));
    const UInt64 limit = UInt64(kMaxVolumeNumber) * volumeSize;
    if (size == 0 || volumeSize == 0 || offset > limit || size > limit) return 0;
    const UInt64 total = kSevenZipStartHeaderSize + offset + size;
    const UInt64 count = (total + volumeSize - 1) / volumeSize;
    return count > kMaxVolumeNumber ? 0 : static_cast<std::uint32_t>(count);
}

bool StartsAsZip(const SetFiles& files) {
    if (!files.present.count(1)) return false;
    const std::string head = ReadBytes(files.PathOf(1), 0, 4);
    return head == std::string("PK\x03\x04", 4) || head == std::string("PK\x07\x08", 4);
}

// The last bytes of the set up to volume `last`: its tail, with the one before it in front when
// that is present and the tail is short (the writer cuts anywhere, the end record too).
std::string SetTail(const SetFiles& files, std::uint32_t last) {
    const UInt64 lastSize = FileSize(files.PathOf(last));
    const UInt64 fromLast = std::min(lastSize, kZipEndSearch);
    std::string tail = ReadBytes(files.PathOf(last), lastSize - fromLast, static_cast<size_t>(fromLast));
    if (fromLast < kZipEndSearch && last > 1 && files.present.count(last - 1)) {
        const UInt64 previousSize = FileSize(files.PathOf(last - 1));
        const UInt64 fromPrevious = std::min(previousSize, kZipEndSearch - fromLast);
        tail = ReadBytes(files.PathOf(last - 1), previousSize - fromPrevious,
                         static_cast<size_t>(fromPrevious)) +
               tail;
    }
    return tail;
}

bool HasZipEndRecord(const std::string& tail) {
    return tail.rfind(std::string("PK\x05\x06", 4)) != std::string::npos;
}

// "a.7z.002, a.7z.004" with runs of three and more as "a.7z.005–a.7z.009".
std::wstring JoinNames(const std::vector<std::uint32_t>& numbers, const std::wstring& base) {
    std::wstring text;
    for (size_t i = 0; i < numbers.size();) {
        size_t run = i;
        while (run + 1 < numbers.size() && numbers[run + 1] == numbers[run] + 1)
            ++run;
        if (!text.empty()) text += L", ";
        text += base + VolumeSuffix(numbers[i]);
        if (run - i >= 2) {
            text += kRangeDash + base + VolumeSuffix(numbers[run]);
            i = run + 1;
        } else {
            ++i;
        }
    }
    return text;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

MissingVolumes FindMissingVolumes(const std::filesystem::path& member) {
    const SetFiles files = ListSetFiles(member);
    MissingVolumes missing;
    std::uint32_t last = files.Highest();
    if (const std::uint32_t expected = SevenZipVolumeCount(files)) {
        missing.expectedCount = expected;
        last = expected;  // volumes numbered beyond belong to no part of this archive
    } else if (last > 0 && StartsAsZip(files)) {
        const std::uint32_t run = files.RunEnd();
        if (run > 0 && HasZipEndRecord(SetTail(files, run))) {
            last = run;  // the archive ends there: later numbers are none of its own
        } else if (!HasZipEndRecord(SetTail(files, last))) {
            missing.endMissing = true;
            ++last;
        }
    }
    for (std::uint32_t number = 1; number <= std::max<std::uint32_t>(last, 1); ++number) {
        if (!files.present.count(number)) missing.names.push_back(files.base + VolumeSuffix(number));
    }
    return missing;
}

ArchiveError MissingVolumesError(const MissingVolumes& missing) {
    std::vector<std::uint32_t> numbers;
    std::wstring base;
    for (const auto& name : missing.names) {
        const auto dot = name.rfind(L'.');
        base = name.substr(0, dot);
        numbers.push_back(static_cast<std::uint32_t>(std::stoul(name.substr(dot + 1))));
    }
    std::wstring message = missing.names.size() == 1 ? kOneMissing : kSeveralMissing;
    message += JoinNames(numbers, base);
    if (missing.endMissing) message += kEndMissing;
    if (missing.expectedCount != 0)
        message += kCountOpen + std::to_wstring(missing.expectedCount) + kCountClose;
    return {ArchiveErrorCode::NotFound, static_cast<std::int32_t>(ERROR_FILE_NOT_FOUND), message};
}

std::optional<MissingVolumesText> ReadMissingVolumes(const ArchiveError& error) {
    if (error.code != ArchiveErrorCode::NotFound) return {};
    std::wstring rest = error.message;
    if (StartsWith(rest, kOneMissing)) {
        rest.erase(0, std::wcslen(kOneMissing));
    } else if (StartsWith(rest, kSeveralMissing)) {
        rest.erase(0, std::wcslen(kSeveralMissing));
    } else {
        return {};
    }
    MissingVolumesText text;
    if (EndsWith(rest, kCountClose)) {
        const auto open = rest.rfind(kCountOpen);
        if (open == std::wstring::npos) return {};
        const std::wstring count =
            rest.substr(open + std::wcslen(kCountOpen),
                        rest.size() - open - std::wcslen(kCountOpen) - std::wcslen(kCountClose));
        if (count.empty() || count.size() > 6 ||
            !std::all_of(count.begin(), count.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            return {};
        text.expectedCount = static_cast<std::uint32_t>(std::stoul(count));
        rest.erase(open);
    }
    if (EndsWith(rest, kEndMissing)) {
        text.endMissing = true;
        rest.erase(rest.size() - std::wcslen(kEndMissing));
    }
    if (rest.empty()) return {};
    text.names = rest;
    return text;
}

}  // namespace PelkArchive
