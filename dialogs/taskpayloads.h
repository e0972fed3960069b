// Message payloads that carry an engine task's progress and result from the worker to a window.
// Each is a copy owned by its message.
#pragma once

#include <functional>
#include <memory>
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

// Worker-side callables that post a copy of each progress report, or of the result, to `window`
// as `message` while the window exists; they capture nothing else.
inline std::function<void(const PelkArchive::TaskProgress&)> PostProgressTo(HWND window, UINT message) {
    return [window, message](const PelkArchive::TaskProgress& progress) {
        if (IsWindow(window)) PostMessageW(window, message, 0, std::make_unique<ProgressPayload>(progress));
    };
}
inline std::function<void(const PelkArchive::ArchiveError&)> PostResultTo(HWND window, UINT message) {
    return [window, message](const PelkArchive::ArchiveError& result) {
        if (IsWindow(window)) PostMessageW(window, message, 0, std::make_unique<ResultPayload>(result));
    };
}

// The progress bar's value: whole percent of the bytes done, 0 while the total is unknown.
inline int WholePercent(const PelkArchive::TaskProgress& progress) {
    return progress.totalBytes == 0 ? 0
                                    : static_cast<int>(progress.completedBytes * 100 / progress.totalBytes);
}
