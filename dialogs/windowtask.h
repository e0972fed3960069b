// One engine task of a window at a time: WindowTask owns the window's TaskRunner, builds the
// callbacks that carry the worker's reports to the window as task messages (dialogs/taskmessages.h),
// dispatches those messages on the window thread to the window's TaskView, and runs what was to
// happen after the task once its result arrived. Destroying it cancels the task and joins the
// worker, so nothing the task captured outlives the window.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/archivetypes.h"
#include "engine/taskrunner.h"
#include "platform/dui/windowmessages.h"

// What a window shows of its task. Called on the window thread only.
class TaskView {
public:
    virtual void ShowTaskProgress(const PelkArchive::TaskProgress& progress) = 0;
    virtual void ShowTaskNotice(const std::wstring& text) { (void)text; }
    // The worker waits for the answer. OverwriteAll or SkipAll answers every later conflict of the
    // same task too: the view is not asked again until the next task.
    virtual PelkArchive::OverwriteDecision AskOverwrite(const std::filesystem::path& path) {
        (void)path;
        return PelkArchive::OverwriteDecision::Cancel;
    }
    // The task's one ending, before its follow-up runs.
    virtual void OnTaskFinished(const PelkArchive::ArchiveError& result) = 0;

protected:
    ~TaskView() = default;
};

// The message numbers one window's tasks use. A window without notices or overwrite questions
// leaves those 0: its tasks then get no such callbacks and the engine uses its own defaults.
struct TaskMessageNumbers {
    UINT progress = 0;
    UINT finished = 0;
    UINT notice = 0;
    UINT overwrite = 0;
};

class WindowTask {
public:
    using Work = std::function<PelkArchive::ArchiveError(const PelkArchive::CancellationToken&,
                                                         const PelkArchive::TaskCallbacks&)>;
    using FollowUp = std::function<void(const PelkArchive::ArchiveError&)>;

    WindowTask(TaskView& view, TaskMessageNumbers numbers);
    ~WindowTask();
    WindowTask(const WindowTask&) = delete;
    WindowTask& operator=(const WindowTask&) = delete;

    // The window the worker posts to; set once the window exists, before the first Start.
    void SetWindow(HWND window) { window_ = window; }

    // Runs `work` on the worker; `followUp` runs on the window thread after TaskView::OnTaskFinished.
    // False, starting nothing, while a task is active.
    bool Start(Work work, FollowUp followUp = {});
    void Cancel() { runner_.Cancel(); }
    // Cancels the task and waits for its worker: for an owner whose own members the task uses and
    // that go before this object does.
    void Stop();
    // From Start until the task's ending was handled on the window thread: a late result can never
    // end a newer task.
    bool Active() const { return active_; }
    // The worker is running the task (its ending may not have been handled yet).
    bool Running() const { return runner_.IsBusy(); }

    // Callbacks that report to the window through its task messages; also for work the window
    // runs itself.
    PelkArchive::TaskCallbacks Callbacks() const;

    // True when `message` is one of this task's messages; it is then handled.
    bool HandleMessage(UINT message, LPARAM lParam);

private:
    void Finish(const PelkArchive::ArchiveError& result);
    PelkArchive::OverwriteDecision AnswerOverwrite(const std::filesystem::path& path);

    TaskView& view_;
    TaskMessageNumbers numbers_;
    HWND window_ = nullptr;
    PelkArchive::TaskRunner runner_;
    FollowUp followUp_;
    bool active_ = false;
    // The answer given "for all" conflicts of the current task; cleared when a task starts.
    std::optional<PelkArchive::OverwriteDecision> standingOverwrite_;
};
