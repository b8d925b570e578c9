#include "platform/run/end_signals.h"

#include <atomic>
#include <csignal>

namespace {

constexpr int kSignalExitBase = 128;

// Lock-free, so the handler may touch it; taken with one exchange, so that a signal arriving
// while the run looks is never wiped out by the look.
std::atomic<int> gEndSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free);
// Set with the first signal and kept: the end it asked for is under way.
std::atomic<bool> gEndAsked = false;
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void NoteEndSignal(int signal) {
    int none = 0;
    gEndSignal.compare_exchange_strong(none, signal);
    gEndAsked = true;
}

void ForgetEndSignal() {
    gEndSignal = 0;
    gEndAsked = false;
}

int PendingEndSignal() {
    return gEndSignal.load();
}

bool EndSignalCame() {
    return gEndAsked.load(std::memory_order_relaxed);
}

int TakeEndSignal() {
    // A plain load first: this runs at every millisecond of game clock.
    return gEndSignal.load(std::memory_order_relaxed) == 0 ? 0 : gEndSignal.exchange(0);
}

int ExitCodeAfterSignal(int signal) {
    return signal == SIGINT ? 0 : kSignalExitBase + signal;
}
