// An opened archive: the handler object, its input stream and the item list read once at open.
// Created by ArchiveEngine::Open and owned by the caller. It holds a share of the loaded engine
// library, so the library stays mapped while the session lives. Not copyable; destroying it
// releases the handler and streams.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/archiveproblems.h"
#include "engine/archivetypes.h"
#include "engine/runtimestate.h"
#include "engine/sevenzipinterfaces.h"

namespace PelkArchive {

class ArchiveSession {
public:
    ArchiveSession() = default;
    ArchiveSession(const ArchiveSession&) = delete;
    ArchiveSession& operator=(const ArchiveSession&) = delete;

    std::filesystem::path archivePath;  // the path opened: the ".001" volume for a volume set
    std::wstring formatName;
    bool canUpdate = false;  // false for read-only formats and for archives reached through "split"
    std::wstring password;
    std::vector<ArchiveItem> items;
    // The handler needed the password just to list the items: the names themselves are encrypted.
    bool namesEncrypted = false;
    // What the library reported about the archive as a whole when it was opened. The archive still
    // opened and lists what could be read.
    ArchiveProblems problems;

    // The options format an update of this archive passes: Zip for the "zip" handler (in any letter
    // case), SevenZip for every other.
    ArchiveFormat UpdateFormat() const;

    // True when any listed item (any item at all for an empty list) is encrypted.
    bool HasEncryptedItems(const std::vector<std::uint32_t>& indices) const;

    // --- Engine side ---
    bool IsOpen() const { return static_cast<bool>(archive_); }
    IInArchive* Handler() const { return archive_.Get(); }
    const FormatRecord& Format() const { return format_; }
    // Calls Close on the handler and releases it and the input streams, so the archive file is no
    // longer open (before it is replaced by an update).
    void CloseArchive();

private:
    friend class SessionOpener;

    // Declared first so that it is released last: the objects below live in the library.
    std::shared_ptr<RuntimeState> runtime_;
    FormatRecord format_;
    Com::ComPtr<IInStream> stream_;
    Com::ComPtr<IInArchive> splitArchive_;
    Com::ComPtr<IInStream> splitStream_;
    Com::ComPtr<IInArchive> archive_;
};

}  // namespace PelkArchive
