// The engine's side of an ArchiveSession: the handler objects, the streams they read and the share
// of the engine library they live in. Engine code only; front ends see the session's plain fields.
#pragma once

#include <memory>

#include "engine/archivesession.h"
#include "engine/runtimestate.h"
#include "engine/sevenzipinterfaces.h"

namespace PelkArchive {

struct SessionHandles {
    // Declared first so that it is released last: the objects below live in the library.
    std::shared_ptr<RuntimeState> runtime;
    FormatRecord format;
    Com::ComPtr<IInStream> stream;
    // The split handler and its joined stream under an archive reached through "split".
    Com::ComPtr<IInArchive> splitArchive;
    Com::ComPtr<IInStream> splitStream;
    Com::ComPtr<IInArchive> archive;

    bool IsOpen() const { return static_cast<bool>(archive); }
    // Calls Close on the handlers and releases them and the input streams, so the archive file is
    // no longer open (before it is replaced by an update).
    void Close();
};

// The handles of `session`, which owns them.
SessionHandles& HandlesOf(ArchiveSession& session);
const SessionHandles& HandlesOf(const ArchiveSession& session);

}  // namespace PelkArchive
