#include "platform/system/temporaryoutputs.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace Platform {

namespace {

constexpr int kSlotCount = 16;
constexpr size_t kSuffixRoom = 16;  // ".NNNN.tmp" and the terminating zero
constexpr size_t kNameCapacity = PATH_MAX + kSuffixRoom;
constexpr unsigned kMaxVolumeNumber = 9999;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

enum SlotState : int { kFree = 0, kFilling = 1, kActive = 2 };

// A slot is filled while it is kFilling and read by the handler only while it is kActive. The
// generation changes whenever the slot is filled or freed, so a handler that copied a name while
// the slot changed under it (another thread ending one registration and starting the next) sees
// that and leaves the torn copy alone.
struct Slot {
    std::atomic<int> state{kFree};
    std::atomic<unsigned> generation{0};
    size_t length = 0;
    char name[kNameCapacity] = {};
};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free,
              "the signal handler reads these");

Slot slots[kSlotCount];

// Writes "." and `number` as at least three digits at `out`, then a terminating zero; returns the
// end of the suffix. No library call: this runs in the signal handler.
char* WriteVolumeSuffix(char* out, unsigned number) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count < 3)
        digits[count++] = '0';
    *out++ = '.';
    while (count > 0)
        *out++ = digits[--count];
    *out = '\0';
    return out;
}

bool Unlinked(const char* name) {
    return ::unlink(name) == 0;
}

void RemoveOutput(const char* registered, size_t length) {
    char name[kNameCapacity];
    std::memcpy(name, registered, length);
    name[length] = '\0';
    Unlinked(name);
    for (unsigned number = 1; number <= kMaxVolumeNumber; ++number) {
        char* end = WriteVolumeSuffix(name + length, number);
        bool found = Unlinked(name);
        std::memcpy(end, ".tmp", 5);
        found = Unlinked(name) || found;
        if (!found) break;
    }
}

void RemoveRegisteredOutputs() {
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) != kActive) continue;
        const unsigned generation = slot.generation.load(std::memory_order_acquire);
        char copy[kNameCapacity];
        const size_t length = slot.length;
        if (length >= PATH_MAX) continue;
        std::memcpy(copy, slot.name, length);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.generation.load(std::memory_order_relaxed) != generation ||
            slot.state.load(std::memory_order_relaxed) != kActive)
            continue;
        RemoveOutput(copy, length);
    }
}

void RemoveThenEndBySignal(int signal) {
    const int savedErrno = errno;
    RemoveRegisteredOutputs();
    // SA_RESETHAND has restored the default action; the signal, blocked while this handler runs,
    // is delivered again when it returns and ends the process the way it would have ended it.
    ::raise(signal);
    errno = savedErrno;
}

}  // namespace

TemporaryOutputRegistration::TemporaryOutputRegistration(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::string& name = error ? path.native() : absolute.native();
    if (name.empty() || name.size() >= PATH_MAX) return;
    for (int index = 0; index < kSlotCount; ++index) {
        Slot& slot = slots[index];
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.length = name.size();
        slot.generation.fetch_add(1, std::memory_order_release);
        slot.state.store(kActive, std::memory_order_release);
        slot_ = index;
        return;
    }
}

TemporaryOutputRegistration::~TemporaryOutputRegistration() {
    if (slot_ < 0) return;
    Slot& slot = slots[slot_];
    slot.generation.fetch_add(1, std::memory_order_release);
    slot.state.store(kFree, std::memory_order_release);
}

void InstallTemporaryOutputCleanup() {
    struct sigaction action {};
    action.sa_handler = RemoveThenEndBySignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal);  // one removal at a time; the first signal decides the end
    for (int signal : kSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace Platform
