// Message payloads that carry an engine task's progress and result from the worker to a window.
// Each is a copy owned by its message.
#pragma once

#include <string>
#include <utility>

#include "engine/archivetypes.h"
#include "platform/dui/windowmessages.h"

struct ProgressPayload : MessagePayload {
    explicit ProgressPayload(PelkArchive::TaskProgress value) : progress(std::move(value)) {}
    PelkArchive::TaskProgress progress;
};

struct ResultPayload : MessagePayload {
    explicit ResultPayload(PelkArchive::ArchiveError value) : result(std::move(value)) {}
    PelkArchive::ArchiveError result;
};

struct NoticePayload : MessagePayload {
    explicit NoticePayload(std::wstring value) : text(std::move(value)) {}
    std::wstring text;
};
