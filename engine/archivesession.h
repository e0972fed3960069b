// An opened archive: the item list read once at open and what the engine needs to work on it.
// Created by ArchiveEngine::Open and owned by the caller. It holds the handler objects and a share
// of the loaded engine library (engine/sessionhandles.h, the engine's side), so the library stays
// mapped while the session lives. Not copyable; destroying it releases the handler and streams.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/archiveproblems.h"
#include "engine/archivetypes.h"
#include "engine/itemlist.h"
#include "engine/legacynames.h"
#include "engine/nameencoding.h"

namespace PelkArchive {

struct SessionHandles;

class ArchiveSession {
    // First, so that `items` below can refer to it: a caller may share the item list beyond the
    // session's life (SharedItems).
    std::shared_ptr<ItemList> itemsOwner_;

public:
    ArchiveSession();
    ~ArchiveSession();
    ArchiveSession(const ArchiveSession&) = delete;
    ArchiveSession& operator=(const ArchiveSession&) = delete;

    std::filesystem::path archivePath;  // the path opened: the ".001" volume for a volume set
    std::wstring formatName;
    bool canUpdate = false;  // false for read-only formats and for archives reached through "split"
    std::wstring password;
    ItemList& items;
    // The handler needed the password just to list the items: the names themselves are encrypted.
    bool namesEncrypted = false;
    // What the library reported about the archive as a whole when it was opened. The archive still
    // opened and lists what could be read.
    ArchiveProblems problems;
    // What the names the archive stores as bytes that are not UTF-8 were read as (see
    // engine/legacynames.h); Utf8 when there are none, or none of the candidates fits them.
    NameEncoding nameEncoding = NameEncoding::Utf8;

    // Reads those names again with `choice` (Automatic chooses as opening did, for the user's
    // language), changing the paths of `items` in place; other names stay as they are. Not while an
    // operation is running on the session.
    void ReadNamesAs(NameEncoding choice);
    // Whether the archive holds such names at all: only then does ReadNamesAs change anything.
    bool HasLegacyNames() const { return !legacyNames_.Empty(); }

    // The options format an update of this archive passes: Zip for the "zip" handler (in any letter
    // case), SevenZip for every other.
    ArchiveFormat UpdateFormat() const;
    // The encryption new items of an update are written with, to match the items already there:
    // ZipCrypto when the encrypted items of a ZIP name it, AES-256 for any other encrypted archive,
    // None when nothing is encrypted.
    EncryptionMethod UpdateEncryption() const;

    // The item list, kept alive for as long as the caller holds it, also after the session is
    // closed; ReadNamesAs still changes its paths in place.
    std::shared_ptr<const ItemList> SharedItems() const { return itemsOwner_; }

    // True when any listed item (any item at all for an empty list) is encrypted.
    bool HasEncryptedItems(const std::vector<std::uint32_t>& indices) const;

private:
    friend SessionHandles& HandlesOf(ArchiveSession& session);
    friend const SessionHandles& HandlesOf(const ArchiveSession& session);
    friend class SessionOpener;

    std::unique_ptr<SessionHandles> handles_;
    LegacyNames legacyNames_;
};

}  // namespace PelkArchive
