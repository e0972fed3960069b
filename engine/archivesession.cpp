/*
 * Builds a session around a shared item list and a holder of handler objects. It works out the
 * format and encryption an update should use from the listed items, and re-reads legacy names.
 * HandlesOf gives engine code access to the private handles.
 */
#include "engine/archivesession.h"

#include <algorithm>

#include "engine/sessionhandles.h"

namespace PelkArchive {

// itemsOwner_ is declared before `items`, so it already exists when `items` binds to *itemsOwner_.
ArchiveSession::ArchiveSession()
    : itemsOwner_(std::make_shared<ItemList>()),
      items(*itemsOwner_),
      handles_(std::make_unique<SessionHandles>()) {}

ArchiveSession::~ArchiveSession() = default;

ArchiveFormat ArchiveSession::UpdateFormat() const {
    return LowerCase(formatName) == L"zip" ? ArchiveFormat::Zip : ArchiveFormat::SevenZip;
}

EncryptionMethod ArchiveSession::UpdateEncryption() const {
    // An empty list checks every item, and encrypted names count as encryption even when no item
    // is flagged.
    if (!namesEncrypted && !HasEncryptedItems({})) return EncryptionMethod::None;
    // Because of the &&, the scan runs only for ZIP. One encrypted item whose method text contains
    // "ZipCrypto" is enough.
    const bool zipCrypto = UpdateFormat() == ArchiveFormat::Zip && [&] {
        for (size_t position = 0; position < items.size(); ++position) {
            const ItemRecord& record = items.Record(position);
            if (record.isEncrypted &&
                items.MethodText(record.method).find(L"ZipCrypto") != std::wstring::npos)
                return true;
        }
        return false;
    }();
    return zipCrypto ? EncryptionMethod::ZipCrypto : EncryptionMethod::Aes256;
}

void ArchiveSession::ReadNamesAs(NameEncoding choice) {
    nameEncoding = legacyNames_.Apply(choice, UserLanguage(), items);
}

bool ArchiveSession::HasEncryptedItems(const std::vector<std::uint32_t>& indices) const {
    for (size_t position = 0; position < items.size(); ++position) {
        const ItemRecord& item = items.Record(position);
        // This compares item.index, the handler's index, not the position in the list.
        const bool listed =
            indices.empty() || std::find(indices.begin(), indices.end(), item.index) != indices.end();
        if (listed && item.isEncrypted) return true;
    }
    return false;
}

void SessionHandles::Close() {
    // Each handler is closed before its reference is dropped. The split archive is closed only
    // after its stream has been released.
    if (archive) archive->Close();
    archive.Reset();
    stream.Reset();
    splitStream.Reset();
    if (splitArchive) splitArchive->Close();
    splitArchive.Reset();
}

SessionHandles& HandlesOf(ArchiveSession& session) {
    return *session.handles_;
}

const SessionHandles& HandlesOf(const ArchiveSession& session) {
    return *session.handles_;
}

}  // namespace PelkArchive
