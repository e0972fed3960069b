// The messages that carry an engine task from its worker to the window that started it: their
// numbers, their payloads and the protocol. WindowTask (dialogs/windowtask.h) posts and dispatches
// them; nothing else needs to.
//
// Protocol, for one task: zero or more progress messages (posted), then exactly one "finished"
// message (posted), last. The main window also gets notices (posted) and, during an extraction, at
// most one overwrite question at a time (sent: the worker waits for the answer). Posted payloads
// are copies owned by their message and freed with it, delivered or not; the overwrite question
// carries a pointer to a request that lives on the waiting worker's stack, and the window only
// fills in its decision. A worker posts only while IsWindow says the window exists.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/archivetypes.h"
#include "platform/dui/windowmessages.h"

namespace TaskMessage {
// The main window.
constexpr UINT kProgress = WM_APP + 101;   // ProgressPayload
constexpr UINT kFinished = WM_APP + 102;   // ResultPayload
constexpr UINT kNotice = WM_APP + 103;     // NoticePayload
constexpr UINT kOverwrite = WM_APP + 104;  // OverwriteQuestion, sent
// The quick compression window.
constexpr UINT kQuickZipProgress = WM_APP + 301;  // ProgressPayload
constexpr UINT kQuickZipFinished = WM_APP + 302;  // ResultPayload
// The quick extraction window.
constexpr UINT kQuickExtractProgress = WM_APP + 311;  // ProgressPayload
constexpr UINT kQuickExtractFinished = WM_APP + 312;  // ResultPayload
// The progress window of a drag out of an archive.
constexpr UINT kDragOutProgress = WM_APP + 321;  // ProgressPayload
constexpr UINT kDragOutFinished = WM_APP + 322;  // ResultPayload
}  // namespace TaskMessage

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

// Owned by the waiting worker: the window only fills in the decision.
struct OverwriteRequest {
    std::filesystem::path path;
    PelkArchive::OverwriteDecision decision = PelkArchive::OverwriteDecision::Skip;
};

// Carries a pointer to the worker's request; the request itself is not freed with the message.
struct OverwriteQuestion : MessagePayload {
    explicit OverwriteQuestion(OverwriteRequest* request) : request(request) {}
    OverwriteRequest* request;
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
