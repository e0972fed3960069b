#include "engine/libarchive/rarextraction.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/libarchive/entrymatch.h"
#include "platform/text/utf.h"

namespace PelkArchive {

namespace {

// Bytes libarchive reads from the archive file at a time.
constexpr size_t kReadBlockSize = 64 * 1024;

struct ReaderDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;

Reader OpenReader(const LibarchiveRequest& request) {
    Reader reader(archive_read_new());
    if (!reader) return nullptr;
    archive_read_support_format_rar(reader.get());
    archive_read_support_format_rar5(reader.get());
    if (!request.password.empty())
        archive_read_add_passphrase(reader.get(), Platform::Utf8FromWide(request.password).c_str());
    std::vector<std::string> names;
    for (const auto& volume : request.volumes)
        names.push_back(volume.native());
    std::vector<const char*> list;
    for (const auto& name : names)
        list.push_back(name.c_str());
    list.push_back(nullptr);
    // libarchive copies the names it is given.
    if (archive_read_open_filenames(reader.get(), list.data(), kReadBlockSize) != ARCHIVE_OK) return nullptr;
    return reader;
}

// The entry's path as the engine library would give it; empty when libarchive cannot name it.
std::wstring EntryPath(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return Platform::WideFromUtf8(utf8);
    if (const char* bytes = archive_entry_pathname(entry)) return Platform::WideFromUtf8(bytes);
    return {};
}

// Drives the callback through the listed items libarchive's entries correspond to.
class Run {
public:
    Run(const LibarchiveRequest& request, IArchiveExtractCallback* callback)
        : request_(request), items_(*request.items), callback_(callback) {
        if (request_.indices.empty()) {
            wanted_.assign(items_.size(), true);
        } else {
            wanted_.assign(items_.size(), false);
            for (std::uint32_t index : request_.indices)
                wanted_[index] = true;
        }
        remaining_ = static_cast<size_t>(std::count(wanted_.begin(), wanted_.end(), true));
    }

    HRESULT Execute() {
        if (const HRESULT result = callback_->SetTotal(TotalBytes()); result != S_OK) return result;
        if (remaining_ == 0) return S_OK;
        Reader reader = OpenReader(request_);
        if (!reader) return E_FAIL;
        reader_ = reader.get();
        std::uint32_t next = 0;
        archive_entry* entry = nullptr;
        while (remaining_ > 0) {
            const int status = archive_read_next_header(reader_, &entry);
            if (status == ARCHIVE_EOF) break;
            if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return E_FAIL;
            const auto index = MatchListedItem(items_, next, EntryPath(entry));
            if (!index) continue;  // not in the listing: libarchive skips its data
            next = *index + 1;
            if (!wanted_[*index]) continue;
            wanted_[*index] = false;
            --remaining_;
            if (const HRESULT result = HandOver(*index); result != S_OK) return result;
            if (fatal_) break;
        }
        return remaining_ == 0 ? S_OK : E_FAIL;
    }

private:
    UInt64 TotalBytes() const {
        UInt64 total = 0;
        for (size_t index = 0; index < items_.size(); ++index) {
            if (wanted_[index] && !items_[index].isDirectory) total += items_[index].size;
        }
        return total;
    }

    HRESULT HandOver(std::uint32_t index) {
        const Int32 mode = request_.testMode ? AskMode::kTest : AskMode::kExtract;
        Com::ComPtr<ISequentialOutStream> stream;
        if (const HRESULT result = callback_->GetStream(index, stream.Receive(), mode); result != S_OK)
            return result;
        if (const HRESULT result = callback_->PrepareOperation(mode); result != S_OK) return result;
        Int32 outcome = OperationResult::kOk;
        // A skipped item (a link, a name kept on overwrite) gets no stream: its data is not decoded.
        // A folder has no data to decode.
        if (!items_[index].isDirectory && (stream || request_.testMode)) {
            if (const HRESULT result = Decode(stream.Get(), outcome); result != S_OK) return result;
        }
        return callback_->SetOperationResult(outcome);
    }

    // Passes the entry's data to `stream` (null in test mode: decoded and checked only). A read
    // failure is the item's outcome; a failure of the callback or the stream stops everything.
    HRESULT Decode(ISequentialOutStream* stream, Int32& outcome) {
        la_int64_t written = 0;
        for (;;) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int status = archive_read_data_block(reader_, &block, &size, &offset);
            if (status == ARCHIVE_EOF) return S_OK;
            if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
                outcome = OperationResult::kDataError;
                fatal_ = status == ARCHIVE_FATAL;
                return S_OK;
            }
            // A gap before the block is a run of zeros the format did not store.
            if (offset > written) {
                if (const HRESULT result = WriteZeros(stream, offset - written); result != S_OK)
                    return result;
                written = offset;
            }
            if (const HRESULT result = Write(stream, block, size); result != S_OK) return result;
            written += static_cast<la_int64_t>(size);
        }
    }

    HRESULT WriteZeros(ISequentialOutStream* stream, la_int64_t count) {
        static const char kZeros[64 * 1024] = {};
        while (count > 0) {
            const size_t piece = static_cast<size_t>(std::min<la_int64_t>(count, sizeof kZeros));
            if (const HRESULT result = Write(stream, kZeros, piece); result != S_OK) return result;
            count -= static_cast<la_int64_t>(piece);
        }
        return S_OK;
    }

    HRESULT Write(ISequentialOutStream* stream, const void* data, size_t size) {
        const auto* bytes = static_cast<const char*>(data);
        for (size_t done = 0; stream && done < size;) {
            const auto piece = static_cast<UInt32>(std::min<size_t>(size - done, 1u << 30));
            UInt32 processed = 0;
            const HRESULT result = stream->Write(bytes + done, piece, &processed);
            if (result != S_OK) return result;
            if (processed == 0) return E_FAIL;
            done += processed;
        }
        completed_ += size;
        return callback_->SetCompleted(&completed_);
    }

    const LibarchiveRequest& request_;
    const ItemList& items_;
    IArchiveExtractCallback* callback_;
    std::vector<bool> wanted_;
    size_t remaining_ = 0;
    archive* reader_ = nullptr;
    UInt64 completed_ = 0;
    bool fatal_ = false;  // libarchive cannot go on after this item
};

}  // namespace

HRESULT ExtractThroughLibarchive(const LibarchiveRequest& request, IArchiveExtractCallback* callback) {
    return Run(request, callback).Execute();
}

}  // namespace PelkArchive
