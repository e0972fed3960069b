#include "engine/taskrunner.h"

#include <exception>

#include "engine/errormapping.h"

namespace PelkArchive {

TaskRunner::~TaskRunner() {
    Cancel();
    Join();
}

bool TaskRunner::Start(Task task, Completion completion) {
    std::lock_guard lock(mutex_);
    if (busy_ || worker_.joinable() || !task) return false;
    token_ = CancellationToken();
    busy_ = true;
    worker_ = std::thread(&TaskRunner::Run, this, std::move(task), std::move(completion), token_);
    return true;
}

void TaskRunner::Cancel() {
    std::lock_guard lock(mutex_);
    token_.Cancel();
}

void TaskRunner::Join() {
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        worker = std::move(worker_);
    }
    if (!worker.joinable()) return;
    if (worker.get_id() == std::this_thread::get_id()) {
        worker.detach();
    } else {
        worker.join();
    }
}

bool TaskRunner::IsBusy() const {
    std::lock_guard lock(mutex_);
    return busy_;
}

// The task gets its own copy of the token: copies share the flag, and the runner may replace its
// token_ for the next task only after this worker was joined or detached.
void TaskRunner::Run(Task task, Completion completion, CancellationToken token) {
    ArchiveError result;
    try {
        result = task(token);
    } catch (const std::exception& exception) {
        result = ErrorFromException(exception);
    } catch (...) {
        result = ErrorFromUnknownException();
    }
    {
        std::lock_guard lock(mutex_);
        busy_ = false;
    }
    if (completion) completion(result);
}

}  // namespace PelkArchive
