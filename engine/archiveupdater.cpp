#include "engine/archiveupdater.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <system_error>

#include "engine/errormapping.h"
#include "engine/formatcapabilities.h"
#include "engine/multioutstream.h"
#include "engine/multistream.h"
#include "engine/outfilestream.h"
#include "engine/updatecallback.h"
#include "engine/volumelimit.h"
#include "platform/file/fileoperations.h"
#include "platform/system/temporaryoutputs.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"

namespace PelkArchive {

namespace {

constexpr char kTemporaryInfix[] = ".pelktmp.";
constexpr int kMaxLinkHops = 40;  // as the kernel allows when it resolves a path

std::filesystem::path WithVolumeSuffix(const std::filesystem::path& path, UInt32 number) {
    return Platform::PathFromWide(Platform::WideFromPath(path) + VolumeSuffix(number));
}

// Status of a name; an error other than "not found" throws, as every status query of the engine.
bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw std::filesystem::filesystem_error("exists", path, error);
    return std::filesystem::exists(status);
}

bool IsFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::symlink_status(path, error));
}

// The process ID a leftover name belongs to: the digits right after "T.pelktmp.", followed by
// the end of the name or ".". Nothing for any other name.
std::optional<pid_t> LeftoverOwner(const std::string& name, const std::string& prefix) {
    if (!name.starts_with(prefix)) return std::nullopt;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(first, last, pid);
    if (error != std::errc() || end == first || pid <= 0 || (end != last && *end != '.')) return std::nullopt;
    return pid;
}

// Only "no such process" says a process is gone; one of another user answers "not permitted".
bool ProcessIsGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::int32_t LastError() {
    return static_cast<std::int32_t>(Platform::GetLastError());
}

struct Property {
    const wchar_t* name;
    Com::PropVariant value;
};

}  // namespace

std::filesystem::path TemporaryArchivePath(const std::filesystem::path& target) {
    return target.native() + kTemporaryInfix + std::to_string(::getpid());
}

std::filesystem::path ResolveArchiveLinks(const std::filesystem::path& target) {
    std::filesystem::path resolved = target;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(resolved, error))) break;
        const auto link = std::filesystem::read_symlink(resolved, error);
        if (error) break;
        resolved = link.is_absolute() ? link : resolved.parent_path() / link;
    }
    return resolved;
}

void DeleteTemporaryOutput(const std::filesystem::path& temporary) {
    Platform::ForceDeleteFile(temporary);
    for (UInt32 n = 1; n <= kMaxVolumeCount; ++n) {
        const auto volume = WithVolumeSuffix(temporary, n);
        if (!Exists(volume)) break;
        Platform::ForceDeleteFile(volume);
    }
}

void RemoveLeftoverTemporaryOutput(const std::filesystem::path& target) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(target, error);
    if (error) return;
    const std::string prefix = absolute.filename().native() + kTemporaryInfix;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    for (std::filesystem::directory_iterator it(absolute.parent_path(), options, error), end;
         !error && it != end; it.increment(error)) {
        const auto owner = LeftoverOwner(it->path().filename().native(), prefix);
        if (!owner || (*owner != ::getpid() && !ProcessIsGone(*owner))) continue;
        if (!IsFolder(it->path())) Platform::ForceDeleteFile(it->path());
    }
}

// Replacing renames the new file over the old name, so the archive is never half written even
// when the process dies. Hard links to the old archive keep the old content: only rewriting the
// file in place would reach them, and that is what this never does.
ArchiveError CommitArchive(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    if (Exists(target)) {
        if (!Platform::ReplaceFile(target, temporary, Platform::REPLACEFILE_WRITE_THROUGH))
            return {ArchiveErrorCode::IoError, LastError(),
                    L"Cannot replace archive: " + Platform::WideFromPath(target)};
    } else if (!Platform::MoveFileEx(temporary, target, Platform::MOVEFILE_WRITE_THROUGH)) {
        return {ArchiveErrorCode::IoError, LastError(),
                L"Cannot commit archive: " + Platform::WideFromPath(target)};
    }
    return {};
}

ArchiveError CommitVolumes(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    Platform::ForceDeleteFile(temporary);
    UInt32 moved = 0;
    for (UInt32 n = 1; n <= kMaxVolumeCount; ++n) {
        const auto source = WithVolumeSuffix(temporary, n);
        if (!Exists(source)) break;
        const auto destination = WithVolumeSuffix(target, n);
        Platform::ForceDeleteFile(destination);
        if (!Platform::MoveFileEx(source, destination,
                                  Platform::MOVEFILE_WRITE_THROUGH | Platform::MOVEFILE_REPLACE_EXISTING)) {
            const std::int32_t error = LastError();
            DeleteTemporaryOutput(temporary);
            return {ArchiveErrorCode::IoError, error, L"Cannot commit archive volume"};
        }
        ++moved;
    }
    if (moved == 0) return {ArchiveErrorCode::IoError, 0, L"No archive volumes were created"};
    // An older, longer set under the same name: its next volumes would be read as part of this
    // one. A gap ends a set, so removing up to the first missing number is enough.
    for (UInt32 n = moved + 1; n <= kMaxVolumeCount; ++n) {
        const auto stale = WithVolumeSuffix(target, n);
        if (!Exists(stale) || IsFolder(stale) || !Platform::ForceDeleteFile(stale)) break;
    }
    return {};
}

ArchiveError ApplyCompressionProperties(IOutArchive* writer, const FormatRecord& format,
                                        const CompressionOptions& options) {
    const CompressionSettings settings = CompressionSettingsOf(format);
    if (settings == CompressionSettings::None) return {};
    Com::ComPtr<IOutArchive> holder(writer);
    auto setter = holder.As<ISetProperties>(IID_ISetProperties);
    if (!setter)
        return {ArchiveErrorCode::Unsupported, 0,
                L"The archive handler does not accept compression properties"};
    const bool zip = settings == CompressionSettings::Zip;
    const bool sevenZip = settings == CompressionSettings::SevenZip;
    const bool copy = options.level == 0;
    const bool encrypted = !options.password.empty();
    std::vector<Property> properties(7);
    size_t count = 0;
    const auto add = [&](const wchar_t* name) -> PROPVARIANT* {
        properties[count].name = name;
        return properties[count++].value.Receive();
    };
    Com::SetUInt32Variant(add(L"x"), static_cast<UInt32>(options.level));
    if (options.threads != 0) Com::SetUInt32Variant(add(L"mt"), static_cast<UInt32>(options.threads));
    if ((zip || sevenZip) &&
        Com::SetStringVariant(add(L"m"), copy ? L"Copy" : (zip ? L"Deflate" : L"LZMA2")) != S_OK)
        throw std::bad_alloc();
    if (zip && encrypted) {
        const bool zipCrypto = options.encryption == EncryptionMethod::ZipCrypto;
        if (Com::SetStringVariant(add(L"em"), zipCrypto ? L"ZipCrypto" : L"AES256") != S_OK)
            throw std::bad_alloc();
    }
    // Names go in as UTF-8 with the UTF-8 flag, whatever the locale: read anywhere, never guessed at.
    if (zip) Com::SetBoolVariant(add(L"cu"), true);
    if (sevenZip) Com::SetBoolVariant(add(L"s"), options.solid);
    if (sevenZip && encrypted) Com::SetBoolVariant(add(L"he"), options.encryptHeaders);

    std::vector<const wchar_t*> names;
    std::vector<PROPVARIANT> values;
    for (size_t i = 0; i < count; ++i) {
        names.push_back(properties[i].name);
        values.push_back(properties[i].value.Get());
    }
    const HRESULT result = setter->SetProperties(names.data(), values.data(), static_cast<UInt32>(count));
    if (FAILED(result))
        return ErrorFromHResult(result, ArchiveErrorCode::InvalidArgument, L"Invalid compression options");
    return {};
}

namespace {

// The writer: the open archive's own for an update, a new handler object for a new archive.
ArchiveError CreateWriter(const UpdateRequest& request, Com::ComPtr<IOutArchive>& writer) {
    if (request.existingArchive) {
        request.existingArchive->QueryInterface(IID_IOutArchive, writer.ReceiveVoid());
    } else {
        HRESULT result = S_OK;
        writer = request.runtime->Create<IOutArchive>(request.format->classId, IID_IOutArchive, &result);
        if (FAILED(result))
            return ErrorFromHResult(result, ArchiveErrorCode::Unsupported, L"Cannot create archive writer");
    }
    if (!writer) return {ArchiveErrorCode::Unsupported, 0, L"Archive format is read-only"};
    return {};
}

}  // namespace

ArchiveError RunUpdate(const UpdateRequest& request) {
    const bool split = request.options.volumeSize != 0;
    // Split output never writes T itself, so only a single archive is written through a link.
    const auto target = split ? request.target : ResolveArchiveLinks(request.target);
    const auto temporary = TemporaryArchivePath(target);
    RemoveLeftoverTemporaryOutput(target);  // this process's own included
    const Platform::TemporaryOutputRegistration registration(temporary);

    Com::ComPtr<IOutStream> output;
    Com::ComPtr<CMultiOutStream> volumes;
    Com::ComPtr<COutFileStream> file;
    if (split) {
        volumes = new CMultiOutStream(Platform::WideFromPath(temporary) + L".", {request.options.volumeSize});
        output = volumes.Get();
    } else {
        file = new COutFileStream();
        if (!file->Create(temporary))
            return {ArchiveErrorCode::IoError, LastError(), L"Cannot create temporary archive"};
        // From the start, so that a private archive's content is never readable by others.
        std::error_code error;
        if (std::filesystem::is_regular_file(target, error))
            Platform::AdoptOwnerAndMode(file->File().Descriptor(), target);
        file->EnableWriteBehind();  // the commit syncs it
        output = file.Get();
    }
    const auto discard = [&](ArchiveError error) {
        output.Reset();
        volumes.Reset();
        file.Reset();
        DeleteTemporaryOutput(temporary);
        return error;
    };

    Com::ComPtr<IOutArchive> writer;
    if (ArchiveError error = CreateWriter(request, writer); !error.Ok()) return discard(std::move(error));
    if (ArchiveError error = ApplyCompressionProperties(writer.Get(), *request.format, request.options);
        !error.Ok())
        return discard(std::move(error));

    Com::ComPtr<UpdateCallback> callback(new UpdateCallback(
        request.keptIndices, request.newItems, request.options, request.token, request.callbacks, temporary));
    const auto count = static_cast<UInt32>(request.keptIndices.size() + request.newItems.size());
    const HRESULT updated = writer->UpdateItems(output.Get(), count, callback.Get());
    HRESULT flushed = S_OK;
    bool tooManyVolumes = false;
    if (split) {
        flushed = SUCCEEDED(updated) ? volumes->FinalFlush() : S_OK;
        tooManyVolumes = volumes->VolumeLimitReached();
    } else {
        file->Close();
    }
    output.Reset();
    volumes.Reset();
    file.Reset();
    writer.Reset();

    if (request.token.IsCancelled())
        return discard({ArchiveErrorCode::Cancelled, E_ABORT, L"Archive operation cancelled"});
    if (!callback->RecordedError().Ok()) return discard(callback->RecordedError());
    if (tooManyVolumes)
        return discard({ArchiveErrorCode::InvalidArgument, E_INVALIDARG, kTooManyVolumesMessage});
    if (updated != S_OK || flushed != S_OK)
        return discard(ErrorFromHResult(updated != S_OK ? updated : flushed, ArchiveErrorCode::IoError,
                                        L"Archive update failed"));
    if (request.preCommit) request.preCommit();
    return split ? CommitVolumes(temporary, target) : CommitArchive(temporary, target);
}

}  // namespace PelkArchive
