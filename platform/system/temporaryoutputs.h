// Temporary output that must not outlive the process. While an update writes its temporary
// archive or volumes, their name is registered here; when the process is ended by SIGINT,
// SIGTERM, SIGHUP or SIGXFSZ, the handler the program installed at start removes every registered
// output and then lets the signal end the process as it would have (same signal, same status).
//
// A registered name Q stands for Q itself and its volumes Q.001, Q.002, ..., also under the
// names they carry while being written (Q.001.tmp, ...), up to the first number that has
// neither. The handler only reads preallocated slots and calls unlink, which is safe in a signal
// handler. What a killed process (SIGKILL, a crash) leaves is swept by the next run for the same
// target.
#pragma once

#include <filesystem>

namespace Platform {

// Registers `path` (made absolute) while the object lives. Registration and its end may happen on
// any thread. When every slot is taken or the name is too long, nothing is registered.
class TemporaryOutputRegistration {
public:
    explicit TemporaryOutputRegistration(const std::filesystem::path& path);
    ~TemporaryOutputRegistration();
    TemporaryOutputRegistration(const TemporaryOutputRegistration&) = delete;
    TemporaryOutputRegistration& operator=(const TemporaryOutputRegistration&) = delete;

    bool Registered() const { return slot_ >= 0; }

private:
    int slot_ = -1;
};

// Installs the removing handler for SIGINT, SIGTERM, SIGHUP and SIGXFSZ. A signal the process
// ignores stays ignored (as under nohup, or for a caller that wants write errors instead of
// SIGXFSZ). Call once from main before other threads start.
void InstallTemporaryOutputCleanup();

}  // namespace Platform
