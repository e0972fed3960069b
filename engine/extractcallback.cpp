/*
 * Enforces the extraction rules as the library walks items. GetStream resets per-item state,
 * validates the path, skips links and opens a staged file through the no-follow folder tree.
 * SetOperationResult then commits or discards that file and classifies the result. Finish discards
 * any output left unfinished and sets folder modes and times. The overwrite-all and skip-all
 * answers, the proven-password flag, the collected folders and the one recorded error carry over
 * from item to item, and each library-facing body runs inside GuardCallback.
 */
#include "engine/extractcallback.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <system_error>

#include "engine/callbackguard.h"
#include "engine/extractpaths.h"
#include "platform/file/fileattributes.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"

namespace PelkArchive {

namespace {

const wchar_t kItemFailed[] = L"Archive extraction or test failed";

// A POSIX file type other than a regular file or folder: a symbolic link, device, pipe or socket.
bool IsSpecialFileType(UInt32 mode) {
    // A type of 0 means the attribute word carried no POSIX mode, so it does not count as special.
    const UInt32 type = mode & S_IFMT;
    return type != 0 && type != S_IFREG && type != S_IFDIR;
}

std::filesystem::path ResolveRoot(const std::filesystem::path& destination) {
    std::error_code ignored;
    // A creation error is ignored here; a root that cannot be used surfaces when the first item
    // enters the tree.
    std::filesystem::create_directories(destination, ignored);
    std::error_code error;
    // weakly_canonical resolves links in the destination itself, which is allowed to be a link;
    // absolute is the fallback when that fails.
    auto root = std::filesystem::weakly_canonical(destination, error);
    if (!error) return root;
    return std::filesystem::absolute(destination);  // throws on failure
}

size_t Depth(const std::filesystem::path& path) {
    // Counts path components; for example "a/b/c" gives 3.
    return static_cast<size_t>(std::distance(path.begin(), path.end()));
}

}  // namespace

ExtractCallback::ExtractCallback(IInArchive* archive, const ItemList& items, ExtractOptions options,
                                 CancellationToken token, TaskCallbacks callbacks, bool testMode)
    : archive_(archive),
      items_(items),
      options_(std::move(options)),
      token_(std::move(token)),
      callbacks_(std::move(callbacks)),
      testMode_(testMode) {
    // Test mode writes nothing, so it needs neither a root nor an open tree.
    if (testMode_) return;
    root_ = ResolveRoot(options_.destination);
    tree_.OpenRoot(root_);  // a failure is reported by the first item that needs the root
}

HRESULT ExtractCallback::QueryInterface(const GUID& iid, void** object) {
    return Com::AnswerInterface(iid, object,
                                {{Com::IID_IUnknown, static_cast<IArchiveExtractCallback*>(this)},
                                 {IID_IArchiveExtractCallback, static_cast<IArchiveExtractCallback*>(this)},
                                 {IID_ICryptoGetTextPassword, static_cast<ICryptoGetTextPassword*>(this)}});
}

HRESULT ExtractCallback::SetTotal(UInt64 total) {
    // Kept only so each progress report can carry the total.
    total_ = total;
    return token_.IsCancelled() ? E_ABORT : S_OK;
}

HRESULT ExtractCallback::SetCompleted(const UInt64* completeValue) {
    if (token_.IsCancelled()) return E_ABORT;
    if (!callbacks_.onProgress) return S_OK;
    return GuardCallback(error_, [&] {
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        // A null completed value reports 0, and between items the path is empty.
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
    DiscardOutput();  // the previous item never got its result: it is not kept
    current_.reset();
    resultGiven_ = false;
    outputPath_.clear();
    // Per-item state is cleared before this check, so a cancelled run leaves no stale item for
    // PendingItem.
    if (token_.IsCancelled()) return E_ABORT;
    // An index the item list does not cover is refused rather than read.
    if (index >= items_.size()) return E_INVALIDARG;
    current_ = items_[index];
    // Any other ask mode, and every item in test mode, gets no stream; the item is still tracked
    // so its result can be classified.
    if (askExtractMode != AskMode::kExtract || testMode_) return S_OK;

    const std::wstring& itemPath = current_->path;
    if (!IsSafeArchivePath(itemPath)) return BlockUnsafePath();
    attributes_ = AttributesWithPosixMode(*current_);
    // A link is noted as skipped and gets S_OK with no stream, so nothing is written for it.
    if (IsLink(*current_, attributes_)) {
        report_.skippedLinks.push_back(itemPath);
        if (callbacks_.onMessage) callbacks_.onMessage(L"Skipped link: " + itemPath);
        return S_OK;
    }
    // With a dropped root "pkg", the item "pkg/bin/tool" becomes "bin/tool" and is written to
    // root_/bin/tool.
    const auto relative = WithoutRootFolder(RelativeOutputPath(itemPath), droppedRoot_);
    outputPath_ = (root_ / relative).lexically_normal();
    // Checked again after normalization; an output outside the root stops the whole extraction,
    // not just this item.
    if (!IsWithinRoot(outputPath_, root_)) {
        Record({ArchiveErrorCode::UnsafePath, 0, L"Blocked destination escape: " + itemPath});
        return E_ABORT;
    }
    // An empty relative path names the root itself, so it is only entered, never created as a
    // file.
    if (current_->isDirectory || relative.empty()) return MakeFolder(relative);
    return OpenOutput(relative, outStream);
}

// Formats without Windows attributes (tar, cpio) carry the mode only in the POSIX property; folding
// it into the word lets one rule restore modes for every format.
DWORD ExtractCallback::AttributesWithPosixMode(const ArchiveItem& item) const {
    // An attribute word that already carries a mode is used as it is.
    if (Platform::PosixModeFromAttributes(item.attributes)) return item.attributes;
    Com::PropVariant value;
    if (archive_->GetProperty(item.index, ItemProperty::kPosixAttributes, value.Receive()) != S_OK ||
        value.Type() != VT_UI4 || (value.Get().ulVal & 0xFFFF) == 0)
        return item.attributes;
    // Example: mode 0100644 keeps its low 16 bits, 0x81A4, which move into the high half beside
    // the Unix-extension flag.
    return item.attributes | FILE_ATTRIBUTE_UNIX_EXTENSION | ((value.Get().ulVal & 0xFFFF) << 16);
}

// Links are never created: a link property, the reparse-point attribute or a POSIX type other than
// file or folder marks the item as one.
bool ExtractCallback::IsLink(const ArchiveItem& item, DWORD attributes) const {
    Com::PropVariant value;
    // Either link property being present marks the item as a link, whatever its attributes say.
    for (PROPID id : {ItemProperty::kSymbolicLink, ItemProperty::kHardLink}) {
        archive_->GetProperty(item.index, id, value.Receive());
        if (value.Type() != VT_EMPTY) return true;
    }
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
           IsSpecialFileType(Platform::PosixModeFromAttributes(attributes));
}

// A link or a file where the item needs a folder could lead outside the destination: it is refused
// as an unsafe path is, before anything of the item is written.
HRESULT ExtractCallback::BlockUnsafePath() {
    Record({ArchiveErrorCode::UnsafePath, 0, L"Blocked unsafe archive path: " + current_->path});
    return E_ABORT;
}

HRESULT ExtractCallback::MakeFolder(const std::filesystem::path& relative) {
    // A blocked walk stops the run as an unsafe path does; a plain failure returns the system
    // error without recording one.
    switch (tree_.Enter(relative)) {
        case Platform::WalkResult::Blocked:
            return BlockUnsafePath();
        case Platform::WalkResult::Failed:
            return Platform::LastErrorAsHResult();
        case Platform::WalkResult::Entered:
            break;
    }
    // Only real folder items are collected for Finish; the root is never re-dated.
    if (current_->isDirectory && !relative.empty())
        folders_.push_back({relative, attributes_, current_->modified});
    return S_OK;
}

HRESULT ExtractCallback::OpenOutput(const std::filesystem::path& relative, ISequentialOutStream** outStream) {
    // Unlike MakeFolder, a failed walk here records an IoError that names the output path.
    switch (tree_.Enter(relative.parent_path())) {
        case Platform::WalkResult::Blocked:
            return BlockUnsafePath();
        case Platform::WalkResult::Failed:
            return RecordCannotCreate();
        case Platform::WalkResult::Entered:
            break;
    }
    // Creating first and asking only when the name is taken spares new files a status query.
    Platform::FileHandle file;
    const std::string name = relative.filename().native();
    switch (staged_.CreateNew(tree_.Current(), name, file)) {
        case Platform::StagedFile::Outcome::Failed:
            return RecordCannotCreate();
        case Platform::StagedFile::Outcome::Exists:
            // A failing result, or S_OK with the file left closed because the item is skipped,
            // ends here with no stream.
            if (const HRESULT result = CreateForExisting(name, file); result != S_OK || !file.IsOpen())
                return result;
            break;
        case Platform::StagedFile::Outcome::Created:
            break;
    }
    Com::ComPtr<COutFileStream> stream(new COutFileStream());
    stream->Adopt(std::move(file));
    // output_ keeps the stream so SetOperationResult can commit or discard the staged file; the
    // detached pointer goes to the library.
    output_ = stream;
    *outStream = stream.Detach();
    return S_OK;
}

// S_OK with `file` closed means the item is skipped.
HRESULT ExtractCallback::CreateForExisting(const std::string& name, Platform::FileHandle& file) {
    switch (ChooseForExisting()) {
        case ExistingChoice::Skip:
            report_.keptExisting.push_back(current_->path);
            return S_OK;
        case ExistingChoice::Cancel:
            // Setting the shared token makes every later callback of this task stop as well.
            token_.Cancel();
            return E_ABORT;
        case ExistingChoice::Rename:
            return CreateRenamed(name, file) ? S_OK : RecordCannotCreate();
        case ExistingChoice::Replace:
            break;
    }
    // Replace writes a temporary beside the existing entry, which takes its place only on commit.
    return staged_.CreateReplacement(tree_.Current(), name, file) ? S_OK : RecordCannotCreate();
}

// The first free numbered name, taken by exclusive creation so that no existing entry is reused.
bool ExtractCallback::CreateRenamed(const std::string& name, Platform::FileHandle& file) {
    // When every numbered name up to the bound is taken, the result is false and the caller
    // records the item as not creatable.
    for (int n = 1; n <= kMaxUniqueNameNumber; ++n) {
        const std::string candidate = NumberedFileName(name, n);
        switch (staged_.CreateNew(tree_.Current(), candidate, file)) {
            case Platform::StagedFile::Outcome::Created:
                // outputPath_ follows the new name, so messages show the file that was actually
                // written.
                outputPath_.replace_filename(candidate);
                return true;
            case Platform::StagedFile::Outcome::Failed:
                // Any failure other than a taken name ends the search at once.
                return false;
            case Platform::StagedFile::Outcome::Exists:
                break;
        }
    }
    return false;
}

ExtractCallback::ExistingChoice ExtractCallback::ChooseForExisting() {
    const OverwriteMode mode = options_.overwriteMode;
    // Overwrite-all and overwrite mode are checked first, so they win over skip; only the ask mode
    // reaches the callback, and without a callback the existing file is kept.
    if (overwriteAll_ || mode == OverwriteMode::Overwrite) return ExistingChoice::Replace;
    if (skipAll_ || mode == OverwriteMode::Skip) return ExistingChoice::Skip;
    if (mode == OverwriteMode::Rename) return ExistingChoice::Rename;
    if (!callbacks_.onOverwrite) return ExistingChoice::Skip;
    switch (callbacks_.onOverwrite(outputPath_)) {
        case OverwriteDecision::Cancel:
            return ExistingChoice::Cancel;
        case OverwriteDecision::OverwriteAll:
            overwriteAll_ = true;
            return ExistingChoice::Replace;
        case OverwriteDecision::Skip:
            return ExistingChoice::Skip;
        case OverwriteDecision::SkipAll:
            skipAll_ = true;
            return ExistingChoice::Skip;
        case OverwriteDecision::Rename:
            return ExistingChoice::Rename;
        // Any other answer replaces the file.
        default:
            return ExistingChoice::Replace;
    }
}

HRESULT ExtractCallback::RecordCannotCreate() {
    // The system error is captured before the message is built.
    const DWORD error = Platform::GetLastError();
    Record({ArchiveErrorCode::IoError, static_cast<std::int32_t>(error),
            L"Cannot create output: " + Platform::WideFromPath(outputPath_)});
    return Platform::LastErrorAsHResult();
}

HRESULT ExtractCallback::PrepareOperation(Int32) {
    return token_.IsCancelled() ? E_ABORT : S_OK;
}

HRESULT ExtractCallback::SetOperationResult(Int32 opRes) {
    return GuardCallback(error_, [&] { return SetOperationResultBody(opRes); });
}

HRESULT ExtractCallback::SetOperationResultBody(Int32 opRes) {
    // Set first so that PendingItem is empty from here on, even if the body throws.
    resultGiven_ = true;
    if (output_) {
        // The file is kept only when the library reports OK and no write failed; a write error is
        // recorded as IoError and the file removed.
        if (opRes == OperationResult::kOk && output_->WriteError() == 0) {
            KeepOutput();
        } else {
            if (const DWORD error = output_->WriteError())
                Record({ArchiveErrorCode::IoError, static_cast<std::int32_t>(error),
                        L"Cannot write output: " + Platform::WideFromPath(outputPath_)});
            DiscardOutput();
        }
    }
    RecordItemResult(opRes);
    // Cancellation is checked only after the item has its result, so that item is settled before
    // the run stops.
    return token_.IsCancelled() ? E_ABORT : S_OK;
}

// Times and attributes are set through the still open descriptor (closing does not change them),
// which spares two path lookups per file; then the file takes its name.
void ExtractCallback::KeepOutput() {
    auto& file = output_->File();
    if (options_.restoreTimes && current_->modified != 0)
        Platform::SetFileModifiedTime(file, Platform::FileTimeFromTicks(current_->modified));
    if (attributes_ != 0) Platform::RestoreFileAttributes(file, attributes_);
    output_->Close();
    output_.Reset();
    // A failed commit records an IoError, and the file is not counted.
    if (staged_.Commit())
        ++report_.filesWritten;
    else
        RecordCannotCreate();
}

void ExtractCallback::DiscardOutput() {
    if (output_) output_->Close();
    output_.Reset();
    staged_.Discard();
}

void ExtractCallback::RecordItemResult(Int32 opRes) {
    // With no current item, nothing counts as encrypted.
    const bool encrypted = current_ && current_->isEncrypted;
    if (opRes == OperationResult::kOk) {
        // One correctly decoded encrypted item proves the password for the rest of the operation.
        passwordProven_ = passwordProven_ || encrypted;
        return;
    }
    const bool damaged = opRes == OperationResult::kDataError || opRes == OperationResult::kCrcError;
    // Example: a CRC error on the first encrypted item gives WrongPassword; once another encrypted
    // item has decoded correctly, the same error gives DataError.
    if (opRes == OperationResult::kWrongPassword || (damaged && encrypted && !passwordProven_)) {
        Record({ArchiveErrorCode::WrongPassword, opRes, L"The archive password is incorrect"});
        return;
    }
    const auto code = opRes == OperationResult::kUnsupportedMethod ? ArchiveErrorCode::Unsupported
                                                                   : ArchiveErrorCode::DataError;
    // The damaged list grows for every damaged item, though only the first failure becomes the
    // recorded error.
    if (code == ArchiveErrorCode::DataError && current_) report_.damaged.push_back(current_->path);
    if (error_.Ok()) Record({code, opRes, kItemFailed});
}

void ExtractCallback::Record(ArchiveError error) {
    error_ = std::move(error);
    // The stop item is the item being worked on when the error is recorded, and empty between
    // items.
    report_.stopItem = current_ ? current_->path : L"";
}

void ExtractCallback::Finish() {
    // Guarded so that Finish never throws; a failure here only becomes the recorded error.
    GuardCallback(error_, [&] {
        DiscardOutput();
        ApplyFolderAttributes();
        return S_OK;
    });
}

// Deepest first: a parent made read-only (or without search permission) must not stand in the way
// of its children, and setting a child's mode or time does not re-date its parent. A folder that
// cannot be set keeps what it has, as a file whose time cannot be set does.
void ExtractCallback::ApplyFolderAttributes() {
    // Deeper folders come first; stable_sort keeps archive order among folders of equal depth. For
    // example "a/b" comes before "a".
    std::stable_sort(folders_.begin(), folders_.end(),
                     [](const auto& a, const auto& b) { return Depth(a.relative) > Depth(b.relative); });
    for (const auto& folder : folders_) {
        std::optional<unsigned> mode;
        // A mode is set only when the attribute word carries one, and a time only when times are
        // restored and the item has a non-zero time.
        if (Platform::PosixModeFromAttributes(folder.attributes))
            mode = Platform::RestoredMode(folder.attributes);
        std::optional<FILETIME> modified;
        if (options_.restoreTimes && folder.modified != 0)
            modified = Platform::FileTimeFromTicks(folder.modified);
        // A folder with neither is left untouched.
        if (mode || modified) tree_.SetModeAndTime(folder.relative, mode, modified);
    }
    // Cleared so a second Finish sets nothing twice.
    folders_.clear();
}

HRESULT ExtractCallback::CryptoGetTextPassword(BSTR* password) {
    *password = Com::AllocString(options_.password);
    // A null string from the allocation is reported as out of memory.
    return *password ? S_OK : E_OUTOFMEMORY;
}

}  // namespace PelkArchive
