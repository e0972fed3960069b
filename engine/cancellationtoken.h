// A shared cancel flag. Copies share one flag; it is set once and never reset, so each task gets a
// fresh token. The window thread writes it, the worker's callbacks read it before doing anything.
#pragma once

#include <atomic>
#include <memory>

namespace PelkArchive {

class CancellationToken {
public:
    CancellationToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    void Cancel() const { flag_->store(true, std::memory_order_release); }
    bool IsCancelled() const { return flag_->load(std::memory_order_acquire); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace PelkArchive
