// The plain records every front end exchanges with the archive engine. Numbers stay numbers here;
// wording for the user is added by the front ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace PelkArchive {

// The kind of an engine failure. The numbers are fixed: front ends test WrongPassword and Cancelled.
enum class ArchiveErrorCode : std::int32_t {
    None = 0,
    EngineNotLoaded = 1,
    EngineInvalid = 2,
    Unsupported = 3,
    InvalidArgument = 4,
    NotFound = 5,
    AccessDenied = 6,
    NotArchive = 7,
    WrongPassword = 8,
    DataError = 9,
    UnsafePath = 10,
    Cancelled = 11,
    IoError = 12,
    Internal = 13,
};

// Every engine operation returns one of these by value; code 0 means success.
struct ArchiveError {
    ArchiveErrorCode code = ArchiveErrorCode::None;
    std::int32_t systemCode = 0;  // the Windows error or HRESULT behind the failure, 0 when none
    std::wstring message;         // English; empty on success

    bool Ok() const { return code == ArchiveErrorCode::None; }
};

struct TaskProgress {
    std::uint64_t completedBytes = 0;
    std::uint64_t totalBytes = 0;
    std::wstring currentItem;
    std::int64_t elapsedMs = 0;
};

// Any value outside 0..5 is treated as Overwrite.
enum class OverwriteDecision : std::int32_t {
    Overwrite = 0,
    OverwriteAll = 1,
    Skip = 2,
    SkipAll = 3,
    Rename = 4,
    Cancel = 5,
};

// Called on the thread that runs the operation; an empty member is not called.
struct TaskCallbacks {
    std::function<void(const TaskProgress&)> onProgress;
    std::function<OverwriteDecision(const std::filesystem::path&)> onOverwrite;
    std::function<void(const std::wstring&)> onMessage;
};

// How far opening an archive has come: first the totals the format's handler reports while it reads
// the archive's headers (each 0 where it reports none; the item count of a ZIP is known from its
// end, its bytes as they are read), then the items listed into the session (`listedItems` of
// `totalItems`).
struct OpenProgress {
    std::uint64_t totalFiles = 0;
    std::uint64_t totalBytes = 0;
    std::uint64_t completedFiles = 0;
    std::uint64_t completedBytes = 0;
    std::uint64_t listedItems = 0;
    std::uint64_t totalItems = 0;
};
// Called on the opening thread now and then while an archive opens; returning false stops the
// opening, which then ends with code Cancelled.
using OpenObserver = std::function<bool(const OpenProgress&)>;

enum class ArchiveFormat : std::int32_t { SevenZip = 0, Zip = 1 };
enum class EncryptionMethod : std::int32_t { None = 0, Aes256 = 1, ZipCrypto = 2 };
enum class OverwriteMode : std::int32_t { Ask = 0, Overwrite = 1, Skip = 2, Rename = 3 };

struct CompressionOptions {
    ArchiveFormat format = ArchiveFormat::Zip;  // any non-zero value means ZIP
    std::int32_t level = 5;                     // property "x"; 0 also selects the Copy method
    EncryptionMethod encryption = EncryptionMethod::None;
    std::wstring password;         // encrypt when not empty
    bool encryptHeaders = false;   // 7z with a password only
    bool solid = true;             // 7z only
    std::int32_t threads = 0;      // 0 leaves it to the engine
    std::uint64_t volumeSize = 0;  // 0 writes one file
};

struct ExtractOptions {
    std::filesystem::path destination;
    std::wstring password;
    OverwriteMode overwriteMode = OverwriteMode::Ask;
    bool restoreTimes = true;
    // The destination is a folder chosen for this archive (not the folder it lies in): when it is
    // named after the archive and the archive holds only a folder of that name, the folder's contents
    // go straight into the destination instead of doubling it ("photos/photos/...").
    bool intoArchiveFolder = false;
};

// What decodes a format's items on extraction and test: the engine library itself, or libarchive
// where the library lists the format but lacks its codecs (RAR in builds without them).
enum class ExtractDecoder : std::int32_t { Engine = 0, Libarchive = 1 };

struct FormatInfo {
    std::wstring name;
    std::vector<std::wstring> extensions;
    bool canUpdate = false;
    ExtractDecoder decoder = ExtractDecoder::Engine;
};

struct ArchiveItem {
    std::uint32_t index = 0;
    std::wstring path;  // "[Content]" when the handler reports none
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    std::uint32_t attributes = 0;
    std::uint32_t crc = 0;
    std::uint64_t modified = 0;  // FILETIME ticks
    std::wstring method;
    bool isDirectory = false;
    bool isEncrypted = false;
};

}  // namespace PelkArchive
