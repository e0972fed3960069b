/*
 * Runs one engine task at a time for a window. Start hands the work, wrapped with message-posting
 * callbacks, to the runner. The worker's reports come back as task messages, which HandleMessage
 * routes on the window thread to the view. The finished message joins the worker, clears the
 * active flag and runs the follow-up. A for-all overwrite answer is kept until the next Start.
 */
#include "dialogs/windowtask.h"

#include <memory>
#include <utility>

#include "dialogs/taskmessages.h"

WindowTask::WindowTask(TaskView& view, TaskMessageNumbers numbers) : view_(view), numbers_(numbers) {}

WindowTask::~WindowTask() {
    // Joining here stops the worker from posting or using captured state after the owner is gone.
    Stop();
}

void WindowTask::Stop() {
    runner_.Cancel();
    runner_.Join();
}

PelkArchive::TaskCallbacks WindowTask::Callbacks() const {
    // The callbacks capture only the handle and message numbers, never this, so a copy stays valid
    // on the worker.
    const HWND window = window_;
    PelkArchive::TaskCallbacks callbacks;
    callbacks.onProgress = PostProgressTo(window, numbers_.progress);
    if (const UINT notice = numbers_.notice) {
        callbacks.onMessage = [window, notice](const std::wstring& text) {
            if (IsWindow(window)) PostMessageW(window, notice, 0, std::make_unique<NoticePayload>(text));
        };
    }
    if (const UINT overwrite = numbers_.overwrite) {
        callbacks.onOverwrite = [window, overwrite](const std::filesystem::path& path) {
            OverwriteRequest request;
            request.path = path;
            if (!IsWindow(window)) return PelkArchive::OverwriteDecision::Cancel;
            // The worker blocks until the window answers, and the request outlives the send on
            // this stack frame. A zero reply is taken as Cancel.
            if (!SendMessageW(window, overwrite, 0, std::make_unique<OverwriteQuestion>(&request)))
                return PelkArchive::OverwriteDecision::Cancel;
            return request.decision;
        };
    }
    return callbacks;
}

bool WindowTask::Start(Work work, FollowUp followUp) {
    if (active_) return false;
    runner_.Join();  // the last worker has posted its result and is ending
    // This keeps a for-all answer from carrying into the new task.
    standingOverwrite_.reset();
    const bool started =
        runner_.Start([work = std::move(work), callbacks = Callbacks()](
                          const PelkArchive::CancellationToken& token) { return work(token, callbacks); },
                      PostResultTo(window_, numbers_.finished));
    if (!started) return false;
    active_ = true;
    followUp_ = std::move(followUp);
    return true;
}

bool WindowTask::HandleMessage(UINT message, LPARAM lParam) {
    // Unused numbers are 0, so message 0 must never match one of them.
    if (message == 0) return false;
    if (message == numbers_.progress) {
        view_.ShowTaskProgress(PayloadOf<ProgressPayload>(lParam)->progress);
    } else if (message == numbers_.notice) {
        view_.ShowTaskNotice(PayloadOf<NoticePayload>(lParam)->text);
    } else if (message == numbers_.overwrite) {
        OverwriteRequest* request = PayloadOf<OverwriteQuestion>(lParam)->request;
        request->decision = AnswerOverwrite(request->path);
    } else if (message == numbers_.finished) {
        Finish(PayloadOf<ResultPayload>(lParam)->result);
    } else {
        return false;
    }
    return true;
}

PelkArchive::OverwriteDecision WindowTask::AnswerOverwrite(const std::filesystem::path& path) {
    using PelkArchive::OverwriteDecision;
    if (standingOverwrite_) return *standingOverwrite_;
    const OverwriteDecision decision = view_.AskOverwrite(path);
    if (decision == OverwriteDecision::OverwriteAll || decision == OverwriteDecision::SkipAll)
        standingOverwrite_ = decision;
    return decision;
}

void WindowTask::Finish(const PelkArchive::ArchiveError& result) {
    runner_.Join();
    active_ = false;
    // Taking the follow-up out first, after active_ is cleared, lets OnTaskFinished or the
    // follow-up start a new task without losing that task's own follow-up.
    const FollowUp followUp = std::exchange(followUp_, {});
    view_.OnTaskFinished(result);
    if (followUp) followUp(result);
}
