// The callback the library drives during Extract and Test, and the place where the extraction rules
// are enforced. The library calls it on the thread that runs the operation, item by item:
// GetStream, PrepareOperation, writes to the stream, SetOperationResult.
//
// Where files go:
// - Unsafe item paths (extractpaths.h) stop everything with UnsafePath.
// - Below the destination folder no link is ever followed: folders are walked with descriptors
//   (NoFollowFolderTree), and a link or a non-folder where a folder is expected stops the
//   extraction exactly as an unsafe path does. The destination itself may be a link.
// - Links are never created; link items are skipped with a "Skipped link: " notice.
// - A new file is created exclusively (StagedFile), so it can never open something that exists.
//   An existing entry that is to be overwritten, whatever it is (file, link, hard link, read-only
//   file), is replaced by a temporary beside it that is renamed over it only once the item's
//   result is OK: the old file survives a failed item, and a link is swapped, never written
//   through. Skip touches nothing; rename creates the numbered name exclusively.
// - An item that fails (password, damaged data, write error, cancel, or left unfinished by the
//   library) leaves nothing behind: its new file or temporary is removed.
//
// What a file gets: its modification time (when asked) and its attributes; a POSIX mode comes from
// the attribute word or, when that carries none (tar, cpio), from the item's POSIX property, and is
// masked by the process umask. Folder items get theirs in Finish, after their contents, deepest
// first, since a read-only or older-dated folder would otherwise block or re-date its own filling.
//
// Item failures, in this order (a wrong password replaces an earlier failure; the others are kept
// only when nothing was recorded before):
// - result "wrong password" -> WrongPassword (8). The 7z handler reports a wrong AES password as a
//   data or CRC error, so such an error on an encrypted item is WrongPassword too - asking again is
//   the useful answer - unless an encrypted item already decoded correctly in this operation,
//   which proves the password, and then it is DataError (9);
// - "unsupported method" -> Unsupported (3);
// - any other result (data, CRC, unexpected end, data after the end, unavailable, headers) ->
//   DataError (9): the archive is damaged, our input and output worked;
// - IoError (12) only for our own failures to create or write output.
//
// No C++ exception may reach the library (it would report it as "out of memory"): every method
// catches what its body throws, records it as code Internal and returns a failing HRESULT.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/archivetypes.h"
#include "engine/cancellationtoken.h"
#include "engine/extractreport.h"
#include "engine/itemlist.h"
#include "engine/myunknown.h"
#include "engine/outfilestream.h"
#include "engine/sevenzipinterfaces.h"
#include "platform/file/nofollowfoldertree.h"
#include "platform/file/stagedfile.h"

namespace PelkArchive {

class ExtractCallback final : public CMyUnknownImp,
                              public IArchiveExtractCallback,
                              public ICryptoGetTextPassword {
public:
    // Outside test mode this creates the destination folder and resolves it to the root every output
    // path must stay under; throws std::filesystem::filesystem_error when that fails.
    ExtractCallback(IInArchive* archive, const ItemList& items, ExtractOptions options,
                    CancellationToken token, TaskCallbacks callbacks, bool testMode);

    // Call once the library's Extract has returned: removes an output the library left unfinished
    // and gives the extracted folders their modes and times. Never throws.
    void Finish();
    const ArchiveError& RecordedError() const { return error_; }
    // What the items reached so far came to: files written, items left out (extractreport.h), and
    // the item the recorded error arose at. Its `stop` is left to the caller, who knows the result.
    const ExtractReport& Report() const { return report_; }
    // The item the library was working on when it gave up without an item result: the item a
    // failing HRESULT concerns. Empty between items.
    std::wstring PendingItem() const { return current_ && !resultGiven_ ? current_->path : L""; }
    // Items below FOLDER (a first path component) are written without it; set before extracting.
    void DropRootFolder(std::filesystem::path folder) { droppedRoot_ = std::move(folder); }

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    PELK_UNKNOWN_IMP

    HRESULT SetTotal(UInt64 total) override;
    HRESULT SetCompleted(const UInt64* completeValue) override;
    HRESULT GetStream(UInt32 index, ISequentialOutStream** outStream, Int32 askExtractMode) override;
    HRESULT PrepareOperation(Int32 askExtractMode) override;
    HRESULT SetOperationResult(Int32 opRes) override;
    HRESULT CryptoGetTextPassword(BSTR* password) override;

private:
    enum class ExistingChoice { Replace, Skip, Rename, Cancel };
    // A folder item whose mode and time are set in Finish.
    struct ExtractedFolder {
        std::filesystem::path relative;
        DWORD attributes;
        UInt64 modified;
    };

    HRESULT GetStreamBody(UInt32 index, ISequentialOutStream** outStream, Int32 askExtractMode);
    HRESULT SetOperationResultBody(Int32 opRes);
    DWORD AttributesWithPosixMode(const ArchiveItem& item) const;
    bool IsLink(const ArchiveItem& item, DWORD attributes) const;
    HRESULT BlockUnsafePath();
    HRESULT MakeFolder(const std::filesystem::path& relative);
    HRESULT OpenOutput(const std::filesystem::path& relative, ISequentialOutStream** outStream);
    HRESULT CreateForExisting(const std::string& name, Platform::FileHandle& file);
    bool CreateRenamed(const std::string& name, Platform::FileHandle& file);
    ExistingChoice ChooseForExisting();
    HRESULT RecordCannotCreate();
    void KeepOutput();
    void DiscardOutput();
    void RecordItemResult(Int32 opRes);
    void ApplyFolderAttributes();
    // The error and the item it arose at (empty between items).
    void Record(ArchiveError error);

    Com::ComPtr<IInArchive> archive_;
    const ItemList& items_;
    ExtractOptions options_;
    CancellationToken token_;
    TaskCallbacks callbacks_;
    bool testMode_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::filesystem::path root_;
    std::filesystem::path droppedRoot_;
    Platform::NoFollowFolderTree tree_;  // declared before staged_: it holds staged_'s folder open
    UInt64 total_ = 0;
    std::optional<ArchiveItem> current_;  // the item being extracted
    bool resultGiven_ = false;            // the library gave the current item its result
    DWORD attributes_ = 0;                // the current item's, with its POSIX property folded in
    std::filesystem::path outputPath_;    // the current file's full path, for questions and messages
    Platform::StagedFile staged_;
    Com::ComPtr<COutFileStream> output_;
    bool overwriteAll_ = false;
    bool skipAll_ = false;
    bool passwordProven_ = false;  // an encrypted item decoded correctly in this operation
    std::vector<ExtractedFolder> folders_;
    ArchiveError error_;
    ExtractReport report_;
};

}  // namespace PelkArchive
