#include "platform/realtime/clock_pacer.h"

namespace {

using namespace std::chrono_literals;

// A wall clock further behind the game clock than this is a stall (a dragged window, a
// suspended process, a hidden page): the mark moves instead of the game racing to catch up.
constexpr auto kStallLimit = 100ms;
// A run of 1 ms steps is the program polling for a key, or a brick falling: the wall clock is
// brought level with it once a display refresh rather than every millisecond, which keeps a
// waiting program under 1 % of a core. A key ends the batch at once, the picture could not
// show more often anyway, and the sound is placed by the game clock, not by when the game woke.
constexpr uint64_t kStepBatchMs = 16;
// Once nothing has happened for a while (no key, no new picture, no sound), as on a title
// that waits, the batches grow: the program then wakes ten times a second.
constexpr uint64_t kQuietBatchMs = 96;
constexpr auto kQuietAfter = 1s;

}  // namespace

ClockPacer::Wait ClockPacer::Start(uint64_t ms, Clock::time_point now) {
    const bool oneMsStep = ms == previousMs_ + 1;
    previousMs_ = ms;
    Wait wait;
    wait.due = TimeOf(ms);
    if (now - wait.due > kStallLimit) {
        mark_ += now - wait.due;
        wait.due = now;
    }
    wait.target = wait.due;
    if (oneMsStep) {
        const uint64_t batch = now - lastActivity_ > kQuietAfter ? kQuietBatchMs : kStepBatchMs;
        const uint64_t batchEnd = (ms + batch - 1) / batch * batch;
        wait.target = TimeOf(batchEnd);
    } else {
        lastActivity_ = now;
    }
    return wait;
}
