// Runs one engine operation at a time on its own worker thread.
//
// Protocol: Start() hands the task a fresh CancellationToken and returns at once; the task runs on
// the worker, then the completion runs on the worker with the task's result (an escaping exception
// becomes code Internal). The owner (a window) marshals what it needs to its own thread, and calls
// Cancel() and Join() before it goes; destroying the runner does both.
#pragma once

#include <functional>
#include <mutex>
#include <thread>

#include "engine/archivetypes.h"
#include "engine/cancellationtoken.h"

namespace PelkArchive {

class TaskRunner {
public:
    using Task = std::function<ArchiveError(const CancellationToken&)>;
    using Completion = std::function<void(const ArchiveError&)>;

    TaskRunner() = default;
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // False, starting nothing, while a task runs, while the last worker is neither joined nor
    // detached, or for an empty task.
    bool Start(Task task, Completion completion);
    // Sets the current token; the running operation stops at its next callback.
    void Cancel();
    // Waits for the worker; on the worker itself (from the completion) it detaches instead.
    void Join();
    bool IsBusy() const;

private:
    void Run(Task task, Completion completion, CancellationToken token);

    mutable std::mutex mutex_;
    std::thread worker_;
    CancellationToken token_;
    bool busy_ = false;
};

}  // namespace PelkArchive
