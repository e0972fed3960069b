/*
 * Turns an archive path into an open ArchiveSession. Open checks the path's status, has OpenInput
 * build the input stream and its ordered handler attempts, then tries each handler until one opens
 * and IsAcceptedOpen accepts where it found the archive. Only then is the session built: the
 * handles take the runtime, stream and handler, an archive under the split handler is unwrapped,
 * problems are collected and ReadItems lists every item. The session moves into the caller's slot
 * as the last step, so every early return leaves the slot as it was.
 */
#include "engine/sessionopener.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "engine/archiveproblemreader.h"
#include "engine/missingvolumes.h"
#include "engine/multistream.h"
#include "engine/opencallback.h"
#include "engine/regularinputfile.h"
#include "engine/unnameditem.h"
#include "engine/volumenames.h"
#include "platform/file/fileattributes.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"

namespace PelkArchive {

namespace {

// Shared by the status check in Open and the type check in OpenInput, so both refusals read alike.
const ArchiveError kNotRegularFile{ArchiveErrorCode::NotArchive, 0, L"Archive is not a regular file"};
// Used both when a handler's open is cancelled and when the observer stops the item listing.
const ArchiveError kOpeningCancelled{ArchiveErrorCode::Cancelled, E_ABORT, L"Opening was cancelled"};
// Items listed between two reports to the observer.
constexpr UInt32 kItemsPerReport = 4096;

// The opening thread is a window thread, where an escaping exception would end the program, so a
// status query that fails for another reason than "not found" is answered as an error.
ArchiveError StatusError(const std::filesystem::path& path, const std::error_code& error) {
    // std::filesystem reports errno values; they are mapped to Win32 codes, the kind of code the
    // engine's other errors carry.
    const DWORD win32 = Platform::Win32ErrorFromErrno(error.value());
    const auto code =
        win32 == ERROR_ACCESS_DENIED ? ArchiveErrorCode::AccessDenied : ArchiveErrorCode::IoError;
    return {code, static_cast<std::int32_t>(win32),
            L"Cannot access archive: " + Platform::WideFromPath(path) + L" (" +
                Platform::WideFromUtf8(error.message()) + L")"};
}

// Sizes, attributes and CRCs come as VT_UI2, VT_UI4 or VT_UI8 (attributes and CRCs keep the low 32 bits).
bool ReadUInt(const PROPVARIANT& value, UInt64& out) {
    // VT_I8 and every other type are refused here; ReadArchiveNumber deals with VT_I8 itself.
    switch (value.vt) {
        case VT_UI2:
            out = value.uiVal;
            return true;
        case VT_UI4:
            out = value.ulVal;
            return true;
        case VT_UI8:
            out = value.uhVal;
            return true;
        default:
            return false;
    }
}

// Reads until buffer is full or the stream ends; a short stream shrinks buffer to the bytes read,
// so its size is the true count. Each request is at most 1 MiB (1u << 20), which fits the 32-bit
// size Read takes.
bool ReadFully(IInStream* stream, std::string& buffer) {
    size_t done = 0;
    while (done < buffer.size()) {
        UInt32 processed = 0;
        const auto wanted = static_cast<UInt32>(std::min<size_t>(buffer.size() - done, 1u << 20));
        if (stream->Read(buffer.data() + done, wanted, &processed) != S_OK) return false;
        // S_OK with 0 bytes is the end of the stream; without this break the loop would never end.
        if (processed == 0) break;
        done += processed;
    }
    buffer.resize(done);
    return true;
}

// Accepts a non-negative VT_I8 as well as the unsigned types; a negative value counts as absent
// and leaves number unchanged.
bool ReadArchiveNumber(IInArchive* archive, PROPID id, UInt64& number) {
    Com::PropVariant value;
    if (archive->GetArchiveProperty(id, value.Receive()) != S_OK) return false;
    if (value.Type() == VT_I8) {
        if (value.Get().hVal < 0) return false;
        number = static_cast<UInt64>(value.Get().hVal);
        return true;
    }
    return ReadUInt(value.Get(), number);
}

// Where an opened archive lies in its input of `inputSize` bytes.
struct ArchiveExtent {
    // 0 when the handler reports no offset, i.e. the archive starts at the input's first byte.
    UInt64 offset = 0;
    // True when bytes remain after offset plus physical size.
    bool dataFollows = false;
};

// A missing property keeps its default, so a handler reporting neither gives offset 0 and no data
// following. Example: offset 512 and physical size 1000 in a 2000-byte input give dataFollows; in
// a 1512-byte input they do not.
ArchiveExtent ReadExtent(IInArchive* archive, UInt64 inputSize) {
    ArchiveExtent extent;
    ReadArchiveNumber(archive, ArchiveProperty::kOffset, extent.offset);
    UInt64 physicalSize = 0;
    if (ReadArchiveNumber(archive, ArchiveProperty::kPhysicalSize, physicalSize))
        extent.dataFollows = extent.offset + physicalSize < inputSize;
    return extent;
}

// The file's modification time in FILETIME ticks; 0 when it cannot be read.
UInt64 ModificationTicks(const std::filesystem::path& path) {
    // POSIX stat follows symbolic links, so a linked archive gives its target's time.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return Platform::FileTimeToTicks(Platform::FileTimeFromTimespec(status.st_mtim));
}

// Every property is optional: one the handler does not give reads as an empty value, and a field
// whose value has an unexpected type keeps its default.
void ReadItem(IInArchive* archive, UInt32 index, ArchiveItem& item) {
    Com::PropVariant value;
    item.index = index;
    // All reads share one PropVariant, so each returned reference holds only until the next read;
    // every use below finishes before the next call.
    const auto read = [&](PROPID id) -> const PROPVARIANT& {
        if (archive->GetProperty(index, id, value.Receive()) != S_OK) value.Clear();
        return value.Get();
    };
    if (const auto& v = read(ItemProperty::kPath); v.vt == VT_BSTR)
        item.path = Com::TextFromLibrary(v.bstrVal);
    UInt64 number = 0;
    if (ReadUInt(read(ItemProperty::kSize), number)) item.size = number;
    if (ReadUInt(read(ItemProperty::kPackedSize), number)) item.packedSize = number;
    if (ReadUInt(read(ItemProperty::kAttributes), number))
        item.attributes = static_cast<std::uint32_t>(number);
    if (ReadUInt(read(ItemProperty::kCrc), number)) item.crc = static_cast<std::uint32_t>(number);
    if (const auto& v = read(ItemProperty::kMethod); v.vt == VT_BSTR)
        item.method = Com::TextFromLibrary(v.bstrVal);
    if (const auto& v = read(ItemProperty::kIsFolder); v.vt == VT_BOOL) item.isDirectory = v.boolVal != 0;
    if (const auto& v = read(ItemProperty::kEncrypted); v.vt == VT_BOOL) item.isEncrypted = v.boolVal != 0;
    // The next line joins the two 32-bit halves of the FILETIME into one 64-bit tick count.
    if (const auto& v = read(ItemProperty::kModified); v.vt == VT_FILETIME)
        item.modified = (static_cast<UInt64>(v.filetime.dwHighDateTime) << 32) | v.filetime.dwLowDateTime;
}

}  // namespace

ArchiveError SessionOpener::Open(const std::shared_ptr<RuntimeState>& runtime,
                                 const std::filesystem::path& path, const std::wstring& password,
                                 std::unique_ptr<ArchiveSession>& slot, const OpenObserver& observer) {
    // status with an error_code never throws; not-found falls through so that exists() below
    // reports it, and any other error becomes an error result.
    std::error_code statusError;
    const auto status = std::filesystem::status(path, statusError);
    if (statusError && statusError != std::errc::no_such_file_or_directory)
        return StatusError(path, statusError);
    if (!std::filesystem::exists(status)) return {ArchiveErrorCode::NotFound, 0, L"Archive does not exist"};
    // Refuses pipes, devices, sockets and folders before any handler sees them; for a single file
    // OpenRegularInputFile checks the type again once the file is open.
    if (!std::filesystem::is_regular_file(status)) return kNotRegularFile;

    // All further opening uses workingPath; path itself is used again only for the missing-volume
    // check when no handler accepts the file.
    const std::filesystem::path workingPath = OpeningPath(path);
    Input input;
    if (ArchiveError error = OpenInput(*runtime, workingPath, input); !error.Ok()) return error;

    // S_FALSE until an attempt reports a result, so an error built with no handler tried carries
    // S_FALSE.
    HRESULT lastResult = S_FALSE;
    bool passwordAsked = false;
    const FormatRecord* chosen = nullptr;
    bool namesEncrypted = false;
    Com::ComPtr<IInArchive> archive;
    OpenProgress progress;
    // Attempts run in the order OpenInput planned; the first accepted one wins.
    for (const HandlerAttempt& attempt : input.attempts) {
        archive = runtime->Create<IInArchive>(attempt.format->classId, IID_IInArchive);
        // A handler that cannot be created, or a stream that cannot rewind to byte 0, is skipped,
        // since each attempt must read from the start.
        if (!archive || input.stream->Seek(0, 0, nullptr) != S_OK) continue;
        // A fresh callback per attempt, so its cancel, progress and password states describe only
        // this handler.
        Com::ComPtr<OpenCallback> callback(new OpenCallback(password, workingPath, &observer));
        // Only attempts marked to search for the archive start get kMaxArchiveStartSearch; the
        // others get a limit of 0.
        const UInt64 searchLimit = attempt.searchesForStart ? kMaxArchiveStartSearch : 0;
        lastResult = archive->Open(input.stream.Get(), &searchLimit, callback.Get());
        // A cancel ends the whole open instead of moving on to the next handler.
        if (callback->Cancelled()) {
            archive->Close();
            return kOpeningCancelled;
        }
        progress = callback->Progress();
        // Gathered over all attempts: if any handler asked for a password, a final failure is
        // reported as a wrong password.
        passwordAsked = passwordAsked || callback->PasswordAsked();
        if (lastResult == S_OK) {
            const ArchiveExtent extent = ReadExtent(archive.Get(), input.size);
            if (IsAcceptedOpen(attempt, extent.offset, extent.dataFollows)) {
                chosen = attempt.format;
                // Taken from the accepted attempt alone, not from the earlier rejected ones.
                namesEncrypted = callback->PasswordAsked();
                break;
            }
            // Open succeeded but IsAcceptedOpen refused this offset or the data after the archive,
            // so the handler is closed and the attempt counts as failed.
            archive->Close();
            lastResult = S_FALSE;
        }
        archive.Reset();
    }
    if (!chosen) {
        // A password given by the caller also counts, so a failed open with a password is reported
        // as a password problem, not as a non-archive.
        if (passwordAsked || !password.empty())
            return {ArchiveErrorCode::WrongPassword, lastResult,
                    L"Archive cannot be opened with this password"};
        // Checked with the caller's path, and only when no password is involved.
        if (ArchiveError missing = MissingVolumesOf(path); !missing.Ok()) return missing;
        return {ArchiveErrorCode::NotArchive, lastResult, L"File is not a supported archive"};
    }

    auto session = std::make_unique<ArchiveSession>();
    SessionHandles& handles = HandlesOf(*session);
    handles.runtime = runtime;
    handles.format = *chosen;
    session->formatName = chosen->name;
    session->canUpdate = chosen->canUpdate;
    session->archivePath = workingPath;
    session->password = password;
    session->namesEncrypted = namesEncrypted;
    // The session keeps the input stream and handler alive, so the archive file stays open until
    // SessionHandles::Close.
    handles.stream = input.stream;
    handles.archive = archive;
    // The zip handler reads what it can of a set cut short, as if it were all of it.
    if (IsVolumeSetMember(workingPath)) {
        // Returning here destroys session, and with it the opened handler and stream.
        if (ArchiveError missing = MissingVolumesOf(workingPath); !missing.Ok()) return missing;
    }
    // Unnamed items are named after this path: the archive file's own, or the inner name once a
    // split archive is unwrapped.
    std::filesystem::path namingPath = workingPath;
    // Compared in lower case, so the handler name "split" in any case leads to the unwrap.
    if (LowerCase(chosen->name) == L"split") UnwrapSplit(*runtime, *session, workingPath, namingPath);
    // Read after unwrapping, so the problems are those of the inner archive when there is one.
    session->problems = ReadProblems(*session, input.size);
    // The modification time comes from workingPath even when the items come from an unwrapped
    // split archive.
    const ItemDefaults defaults{
        UnnamedItemPath(Platform::WideFromPath(namingPath.filename()), handles.format),
        ModificationTicks(workingPath)};
    if (ArchiveError error = ReadItems(*session, defaults, progress, observer); !error.Ok()) return error;
    // Runs after ReadItems because it works on the finished item list.
    session->legacyNames_.Collect(session->formatName, handles.archive.Get(), session->items);
    session->ReadNamesAs(NameEncoding::Automatic);
    slot = std::move(session);
    return {};
}

// A volume set is read as one stream by the 7z and zip handlers; a single file by the handlers its
// name and first bytes allow.
ArchiveError SessionOpener::OpenInput(const RuntimeState& runtime, const std::filesystem::path& workingPath,
                                      Input& input) {
    // A volume set gives one joined stream whose size is its TotalLength, tried only with the
    // volume-set attempts.
    if (IsVolumeSetMember(workingPath)) {
        auto volumes = OpenVolumeSet(workingPath);
        if (!volumes) return {ArchiveErrorCode::IoError, 0, L"Cannot open archive volumes"};
        input.size = volumes->TotalLength();
        input.stream = volumes.Get();
        input.attempts = VolumeSetAttempts(runtime.formats);
        return {};
    }
    Com::ComPtr<CInFileStream> file;
    // The switch returns on every result but Opened, so below it file is open.
    switch (OpenRegularInputFile(workingPath, file)) {
        case InputFileResult::Opened:
            break;
        case InputFileResult::NotRegularFile:
            return kNotRegularFile;
        case InputFileResult::OpenFailed:
            // GetLastError is read at once, before another call can replace the reason the open
            // failed.
            return {ArchiveErrorCode::AccessDenied, static_cast<std::int32_t>(Platform::GetLastError()),
                    L"Cannot open archive file"};
    }
    if (file->GetSize(&input.size) != S_OK)
        return {ArchiveErrorCode::IoError, 0, L"Cannot read archive file"};
    // At most kHandlerChoiceHeadSize bytes; a file shorter than that is read whole.
    std::string head(static_cast<size_t>(std::min<UInt64>(input.size, kHandlerChoiceHeadSize)), '\0');
    if (!ReadFully(file.Get(), head)) return {ArchiveErrorCode::IoError, 0, L"Cannot read archive file"};
    input.stream = file.Get();
    // The last argument tells the planner that head is the whole file, e.g. a 100-byte file with a
    // larger head limit.
    input.attempts = PlanHandlerAttempts(runtime.formats, workingPath, head, head.size() == input.size);
    return {};
}

// An archive reached through the split handler is reopened from the joined stream with the 7z or
// zip handler; the split handler and its stream stay alive underneath.
void SessionOpener::UnwrapSplit(const RuntimeState& runtime, ArchiveSession& session,
                                const std::filesystem::path& workingPath, std::filesystem::path& namingPath) {
    SessionHandles& handles = HandlesOf(session);
    // Without this interface, or on any failure below, the split handler stays the session's
    // archive.
    auto getStream = handles.archive.As<IInArchiveGetStream>(IID_IInArchiveGetStream);
    if (!getStream) return;
    Com::ComPtr<ISequentialInStream> sequential;
    if (getStream->GetStream(0, sequential.Receive()) != S_OK || !sequential) return;
    auto inner = sequential.As<IInStream>(IID_IInStream);
    if (!inner) return;
    // The inner name drops the last extension: "data.zip.001" becomes "data.zip".
    const auto innerPath = std::filesystem::path(workingPath).replace_extension();
    for (const FormatRecord* candidate : SevenZipAndZipFormats(runtime.formats)) {
        auto archive = runtime.Create<IInArchive>(candidate->classId, IID_IInArchive);
        if (!archive) continue;
        // No observer is passed, so this inner open is not reported to the caller's observer.
        Com::ComPtr<OpenCallback> callback(new OpenCallback(session.password, innerPath));
        if (archive->Open(inner.Get(), &kMaxArchiveStartSearch, callback.Get()) == S_OK) {
            // The split handler and its stream are kept, so the joined stream the inner handler
            // reads stays alive.
            handles.splitArchive = handles.archive;
            handles.splitStream = inner;
            handles.archive = archive;
            handles.format = *candidate;
            session.formatName = candidate->name;
            // An archive read through split is never offered for update.
            session.canUpdate = false;
            namingPath = innerPath;
            return;
        }
        // Rewinds the joined stream so that the next candidate also starts at byte 0.
        inner->Seek(0, 0, nullptr);
    }
}

// A numbered volume that cannot be read is most often a set with a volume missing: then that is
// the failure, with the volumes named.
ArchiveError SessionOpener::MissingVolumesOf(const std::filesystem::path& path) {
    // Names that are not numbered volumes never produce this error.
    if (!IsNumberedVolumeName(path)) return {};
    const MissingVolumes missing = FindMissingVolumes(path);
    // An empty list means no volume is missing, so the caller's own failure stands.
    if (missing.names.empty()) return {};
    return MissingVolumesError(missing);
}

ArchiveError SessionOpener::ReadItems(ArchiveSession& session, const ItemDefaults& defaults,
                                      OpenProgress progress, const OpenObserver& observer) {
    IInArchive* archive = HandlesOf(session).archive.Get();
    UInt32 count = 0;
    if (archive->GetNumberOfItems(&count) != S_OK)
        return {ArchiveErrorCode::NotArchive, 0, L"Cannot enumerate archive"};
    session.items.reserve(count);
    progress.totalItems = count;
    ArchiveItem item;
    for (UInt32 index = 0; index < count; ++index) {
        // The observer is called before items 0, 4096, 8192 and so on, so it sees the total before
        // any listing and can stop it; with no observer nothing is reported.
        if (observer && index % kItemsPerReport == 0) {
            progress.listedItems = index;
            if (!observer(progress)) return kOpeningCancelled;
        }
        // Reset each time, so a field the handler does not report falls back to its default
        // instead of the previous item's value.
        item = ArchiveItem();
        // After the read below, an empty path takes the unnamed-item name, or "[Content]" when
        // that is empty too.
        ReadItem(archive, index, item);
        // What the archive does not store, its file supplies, as the library's command line does.
        if (item.path.empty()) item.path = defaults.unnamedPath.empty() ? L"[Content]" : defaults.unnamedPath;
        // A zero time means none was stored, so the archive file's time is used; it stays 0 when
        // that could not be read either.
        if (item.modified == 0) item.modified = defaults.modified;
        // Pushed as a copy because item is reused for the next index.
        session.items.push_back(item);
    }
    return {};
}

// The library's flags and texts, and data after the end of the archive also when the handler does
// not flag it itself (the library's command line reports it so).
ArchiveProblems SessionOpener::ReadProblems(const ArchiveSession& session, UInt64 inputSize) {
    const SessionHandles& handles = HandlesOf(session);
    ArchiveProblems problems = ReadArchiveProblems(handles.archive.Get());
    // Skipped for an unwrapped split archive, since inputSize is the size of the outer input, not
    // of the joined stream the inner handler reads.
    if (!handles.splitArchive && ReadExtent(handles.archive.Get(), inputSize).dataFollows)
        problems.Add({{}, ProblemFlagWords(ProblemFlag::kDataAfterEnd)});
    return problems;
}

}  // namespace PelkArchive
