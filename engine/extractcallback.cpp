#include "engine/extractcallback.h"

#include <sys/stat.h>

#include <system_error>

#include "engine/callbackguard.h"
#include "engine/extractpaths.h"
#include "platform/file/fileattributes.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"

namespace PelkArchive {

namespace {

HRESULT ResultFromErrorCode(const std::error_code& error) {
    return HRESULT_FROM_WIN32(Platform::Win32ErrorFromErrno(error.value()));
}

// A POSIX file type other than a regular file or folder: a symbolic link, device, pipe or socket.
bool IsSpecialFileType(UInt32 mode) {
    const UInt32 type = mode & S_IFMT;
    return type != 0 && type != S_IFREG && type != S_IFDIR;
}

std::filesystem::path ResolveRoot(const std::filesystem::path& destination) {
    std::error_code ignored;
    std::filesystem::create_directories(destination, ignored);
    std::error_code error;
    auto root = std::filesystem::weakly_canonical(destination, error);
    if (!error) return root;
    return std::filesystem::absolute(destination);  // throws on failure
}

}  // namespace

ExtractCallback::ExtractCallback(IInArchive* archive, const std::vector<ArchiveItem>& items,
                                 ExtractOptions options, CancellationToken token, TaskCallbacks callbacks,
                                 bool testMode)
    : archive_(archive),
      items_(items),
      options_(std::move(options)),
      token_(std::move(token)),
      callbacks_(std::move(callbacks)),
      testMode_(testMode) {
    if (!testMode_) root_ = ResolveRoot(options_.destination);
}

HRESULT ExtractCallback::QueryInterface(const GUID& iid, void** object) {
    return Com::AnswerInterface(iid, object,
                                {{Com::IID_IUnknown, static_cast<IArchiveExtractCallback*>(this)},
                                 {IID_IArchiveExtractCallback, static_cast<IArchiveExtractCallback*>(this)},
                                 {IID_ICryptoGetTextPassword, static_cast<ICryptoGetTextPassword*>(this)}});
}

HRESULT ExtractCallback::SetTotal(UInt64 total) {
    total_ = total;
    return token_.IsCancelled() ? E_ABORT : S_OK;
}

HRESULT ExtractCallback::SetCompleted(const UInt64* completeValue) {
    if (token_.IsCancelled()) return E_ABORT;
    if (!callbacks_.onProgress) return S_OK;
    return GuardCallback(error_, [&] {
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        callbacks_.onProgress({completeValue ? *completeValue : 0, total_, current_ ? current_->path : L"",
                               std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()});
        return S_OK;
    });
}

HRESULT ExtractCallback::GetStream(UInt32 index, ISequentialOutStream** outStream, Int32 askExtractMode) {
    *outStream = nullptr;
    return GuardCallback(error_, [&] { return GetStreamBody(index, outStream, askExtractMode); });
}

HRESULT ExtractCallback::GetStreamBody(UInt32 index, ISequentialOutStream** outStream, Int32 askExtractMode) {
    output_.Reset();
    current_ = nullptr;
    outputPath_.clear();
    if (token_.IsCancelled()) return E_ABORT;
    if (index >= items_.size()) return E_INVALIDARG;
    current_ = &items_[index];
    if (askExtractMode != AskMode::kExtract || testMode_) return S_OK;

    const std::wstring& itemPath = current_->path;
    if (!IsSafeArchivePath(itemPath)) {
        Record({ArchiveErrorCode::UnsafePath, 0, L"Blocked unsafe archive path: " + itemPath});
        return E_ABORT;
    }
    if (IsLink(*current_)) {
        if (callbacks_.onMessage) callbacks_.onMessage(L"Skipped link: " + itemPath);
        return S_OK;
    }
    outputPath_ = (root_ / Platform::PathFromWide(itemPath).lexically_normal()).lexically_normal();
    if (!IsWithinRoot(outputPath_, root_)) {
        Record({ArchiveErrorCode::UnsafePath, 0, L"Blocked destination escape: " + itemPath});
        return E_ABORT;
    }
    std::error_code error;
    if (current_->isDirectory) {
        std::filesystem::create_directories(outputPath_, error);
        return error ? ResultFromErrorCode(error) : S_OK;
    }
    if (outputPath_.parent_path() != lastParent_) {
        std::filesystem::create_directories(outputPath_.parent_path(), error);
        if (error) return ResultFromErrorCode(error);
        lastParent_ = outputPath_.parent_path();
    }
    const auto status = std::filesystem::symlink_status(outputPath_, error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw std::filesystem::filesystem_error("exists", outputPath_, error);
    if (std::filesystem::exists(status)) {
        HRESULT result = S_OK;
        if (!ResolveExisting(result)) return result;
    }
    return CreateOutput(outStream);
}

// Links are never created: a link property, the reparse-point attribute or a POSIX type other than
// file or folder (in the attribute word or the POSIX property) marks the item as one.
bool ExtractCallback::IsLink(const ArchiveItem& item) const {
    Com::PropVariant value;
    for (PROPID id : {ItemProperty::kSymbolicLink, ItemProperty::kHardLink}) {
        archive_->GetProperty(item.index, id, value.Receive());
        if (value.Type() != VT_EMPTY) return true;
    }
    if (item.attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    if (IsSpecialFileType(Platform::PosixModeFromAttributes(item.attributes))) return true;
    if (archive_->GetProperty(item.index, ItemProperty::kPosixAttributes, value.Receive()) == S_OK &&
        value.Type() == VT_UI4)
        return IsSpecialFileType(value.Get().ulVal);
    return false;
}

bool ExtractCallback::ResolveExisting(HRESULT& result) {
    result = S_OK;
    OverwriteMode mode = options_.overwriteMode;
    if (overwriteAll_ || mode == OverwriteMode::Overwrite) return true;
    if (skipAll_ || mode == OverwriteMode::Skip) return false;
    if (mode == OverwriteMode::Ask) {
        if (!callbacks_.onOverwrite) return false;
        switch (callbacks_.onOverwrite(outputPath_)) {
            case OverwriteDecision::Cancel:
                token_.Cancel();
                result = E_ABORT;
                return false;
            case OverwriteDecision::OverwriteAll:
                overwriteAll_ = true;
                return true;
            case OverwriteDecision::Skip:
                return false;
            case OverwriteDecision::SkipAll:
                skipAll_ = true;
                return false;
            case OverwriteDecision::Rename:
                mode = OverwriteMode::Rename;
                break;
            default:
                return true;
        }
    }
    outputPath_ = MakeUniquePath(outputPath_);
    return true;
}

HRESULT ExtractCallback::CreateOutput(ISequentialOutStream** outStream) {
    Com::ComPtr<COutFileStream> stream(new COutFileStream());
    if (!stream->Create(outputPath_)) {
        const DWORD error = Platform::GetLastError();
        Record({ArchiveErrorCode::IoError, static_cast<std::int32_t>(error),
                L"Cannot create output: " + Platform::WideFromPath(outputPath_)});
        return Platform::LastErrorAsHResult();
    }
    output_ = stream;
    *outStream = stream.Detach();
    return S_OK;
}

HRESULT ExtractCallback::PrepareOperation(Int32) {
    return token_.IsCancelled() ? E_ABORT : S_OK;
}

HRESULT ExtractCallback::SetOperationResult(Int32 opRes) {
    return GuardCallback(error_, [&] { return SetOperationResultBody(opRes); });
}

// Times and attributes are set through the still open descriptor (closing does not change them),
// which spares two path lookups per file.
void ExtractCallback::FinishOutputFile() {
    auto& file = output_->File();
    if (options_.restoreTimes && current_->modified != 0)
        Platform::SetFileModifiedTime(file, Platform::FileTimeFromTicks(current_->modified));
    if (current_->attributes != 0) Platform::SetFileAttributes(file, current_->attributes);
    output_->Close();
    output_.Reset();
}

HRESULT ExtractCallback::SetOperationResultBody(Int32 opRes) {
    if (output_) FinishOutputFile();
    // The 7z handler reports a wrong password for encrypted data as a data or CRC error.
    const bool dataErrorOfEncrypted =
        current_ && current_->isEncrypted &&
        (opRes == OperationResult::kDataError || opRes == OperationResult::kCrcError);
    if (opRes == OperationResult::kWrongPassword || dataErrorOfEncrypted) {
        Record({ArchiveErrorCode::WrongPassword, opRes, L"The archive password is incorrect"});
    } else if (opRes != OperationResult::kOk && error_.Ok()) {
        const auto code =
            opRes == OperationResult::kCrcError ? ArchiveErrorCode::DataError : ArchiveErrorCode::IoError;
        Record({code, opRes, L"Archive extraction or test failed"});
    }
    return token_.IsCancelled() ? E_ABORT : S_OK;
}

HRESULT ExtractCallback::CryptoGetTextPassword(BSTR* password) {
    *password = Com::AllocString(options_.password);
    return *password ? S_OK : E_OUTOFMEMORY;
}

}  // namespace PelkArchive
