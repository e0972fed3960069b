#include "engine/sessionopener.h"

#include <system_error>

#include "engine/infilestream.h"
#include "engine/multistream.h"
#include "engine/opencallback.h"
#include "engine/volumenames.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"

namespace PelkArchive {

namespace {

constexpr UInt64 kMaxCheckStartPosition = 0x800000;

// The opening thread is a window thread, where an escaping exception would end the program, so a
// status query that fails for another reason than "not found" is answered as an error.
ArchiveError StatusError(const std::filesystem::path& path, const std::error_code& error) {
    const DWORD win32 = Platform::Win32ErrorFromErrno(error.value());
    const auto code =
        win32 == ERROR_ACCESS_DENIED ? ArchiveErrorCode::AccessDenied : ArchiveErrorCode::IoError;
    return {code, static_cast<std::int32_t>(win32),
            L"Cannot access archive: " + Platform::WideFromPath(path) + L" (" +
                Platform::WideFromUtf8(error.message()) + L")"};
}

// Sizes, attributes and CRCs come as VT_UI2, VT_UI4 or VT_UI8 (attributes and CRCs keep the low 32 bits).
bool ReadUInt(const PROPVARIANT& value, UInt64& out) {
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

void ReadItem(IInArchive* archive, UInt32 index, ArchiveItem& item) {
    Com::PropVariant value;
    item.index = index;
    const auto read = [&](PROPID id) -> const PROPVARIANT& {
        if (archive->GetProperty(index, id, value.Receive()) != S_OK) value.Clear();
        return value.Get();
    };
    if (const auto& v = read(ItemProperty::kPath); v.vt == VT_BSTR)
        item.path = Com::TextFromLibrary(v.bstrVal);
    if (item.path.empty()) item.path = L"[Content]";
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
    if (const auto& v = read(ItemProperty::kModified); v.vt == VT_FILETIME)
        item.modified = (static_cast<UInt64>(v.filetime.dwHighDateTime) << 32) | v.filetime.dwLowDateTime;
}

}  // namespace

ArchiveError SessionOpener::Open(const std::shared_ptr<RuntimeState>& runtime,
                                 const std::filesystem::path& path, const std::wstring& password,
                                 std::unique_ptr<ArchiveSession>& slot) {
    std::error_code statusError;
    const auto status = std::filesystem::status(path, statusError);
    if (statusError && statusError != std::errc::no_such_file_or_directory)
        return StatusError(path, statusError);
    if (!std::filesystem::exists(status)) return {ArchiveErrorCode::NotFound, 0, L"Archive does not exist"};

    const std::filesystem::path workingPath = IsVolumeSetMember(path) ? FirstVolumePath(path) : path;
    const bool volumeMode = IsVolumeSetMember(workingPath);
    const auto candidates = volumeMode ? SevenZipAndZipFormats(runtime->formats)
                                       : CandidatesForPath(runtime->formats, workingPath);

    Com::ComPtr<CMultiStream> volumes;
    if (volumeMode) {
        volumes = OpenVolumeSet(workingPath);
        if (!volumes) return {ArchiveErrorCode::IoError, 0, L"Cannot open archive volumes"};
    }

    HRESULT lastResult = S_FALSE;
    bool passwordAsked = false;
    const FormatRecord* chosen = nullptr;
    bool namesEncrypted = false;
    Com::ComPtr<IInArchive> archive;
    Com::ComPtr<IInStream> stream;
    for (const FormatRecord* candidate : candidates) {
        archive = runtime->Create<IInArchive>(candidate->classId, IID_IInArchive);
        if (!archive) continue;
        if (volumeMode) {
            if (volumes->Seek(0, 0, nullptr) != S_OK) continue;
            stream = volumes.Get();
        } else {
            auto* file = new CInFileStream();
            stream = file;
            if (!file->Open(workingPath)) {
                return {ArchiveErrorCode::AccessDenied, static_cast<std::int32_t>(Platform::GetLastError()),
                        L"Cannot open archive file"};
            }
        }
        Com::ComPtr<OpenCallback> callback(new OpenCallback(password, workingPath));
        lastResult = archive->Open(stream.Get(), &kMaxCheckStartPosition, callback.Get());
        passwordAsked = passwordAsked || callback->PasswordAsked();
        if (lastResult == S_OK) {
            chosen = candidate;
            namesEncrypted = callback->PasswordAsked();
            break;
        }
        archive.Reset();
        stream.Reset();
    }
    if (!chosen) {
        if (passwordAsked || !password.empty())
            return {ArchiveErrorCode::WrongPassword, lastResult,
                    L"Archive cannot be opened with this password"};
        return {ArchiveErrorCode::NotArchive, lastResult, L"File is not a supported archive"};
    }

    auto session = std::make_unique<ArchiveSession>();
    session->runtime_ = runtime;
    session->format_ = *chosen;
    session->formatName = chosen->name;
    session->canUpdate = chosen->canUpdate;
    session->archivePath = workingPath;
    session->password = password;
    session->namesEncrypted = namesEncrypted;
    session->stream_ = stream;
    session->archive_ = archive;
    if (LowerCase(chosen->name) == L"split") UnwrapSplit(*runtime, *session, workingPath);
    if (ArchiveError error = ReadItems(*session); !error.Ok()) return error;
    slot = std::move(session);
    return {};
}

// An archive reached through the split handler is reopened from the joined stream with the 7z or
// zip handler; the split handler and its stream stay alive underneath.
void SessionOpener::UnwrapSplit(const RuntimeState& runtime, ArchiveSession& session,
                                const std::filesystem::path& workingPath) {
    auto getStream = session.archive_.As<IInArchiveGetStream>(IID_IInArchiveGetStream);
    if (!getStream) return;
    Com::ComPtr<ISequentialInStream> sequential;
    if (getStream->GetStream(0, sequential.Receive()) != S_OK || !sequential) return;
    auto inner = sequential.As<IInStream>(IID_IInStream);
    if (!inner) return;
    const auto innerPath = std::filesystem::path(workingPath).replace_extension();
    for (const FormatRecord* candidate : SevenZipAndZipFormats(runtime.formats)) {
        auto archive = runtime.Create<IInArchive>(candidate->classId, IID_IInArchive);
        if (!archive) continue;
        Com::ComPtr<OpenCallback> callback(new OpenCallback(session.password, innerPath));
        if (archive->Open(inner.Get(), &kMaxCheckStartPosition, callback.Get()) == S_OK) {
            session.splitArchive_ = session.archive_;
            session.splitStream_ = inner;
            session.archive_ = archive;
            session.format_ = *candidate;
            session.formatName = candidate->name;
            session.canUpdate = false;
            return;
        }
        inner->Seek(0, 0, nullptr);
    }
}

ArchiveError SessionOpener::ReadItems(ArchiveSession& session) {
    UInt32 count = 0;
    if (session.archive_->GetNumberOfItems(&count) != S_OK)
        return {ArchiveErrorCode::NotArchive, 0, L"Cannot enumerate archive"};
    session.items.resize(count);
    for (UInt32 index = 0; index < count; ++index)
        ReadItem(session.archive_.Get(), index, session.items[index]);
    return {};
}

}  // namespace PelkArchive
