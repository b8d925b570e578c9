/*
 * Keeps the millisecond counter, which only goes forward until a reset, and a flag that any noted
 * platform call clears and an empty poll sets.
 */
#include "platform/machine/clock.h"

#include "platform/machine/machine_hooks.h"

namespace {

uint64_t gClockMs = 0;
bool gPreviousCallWasEmptyPoll = false;

}  // namespace

uint64_t GameClockMs() {
    return gClockMs;
}

void NotePlatformCall() {
    gPreviousCallWasEmptyPoll = false;
}

bool PreviousCallWasEmptyPoll() {
    return gPreviousCallWasEmptyPoll;
}

void NoteEmptyPoll() {
    gPreviousCallWasEmptyPoll = true;
}

void AdvanceGameClock(uint32_t ms) {
    gClockMs += ms;
    Hooks().TimeMoved(gClockMs);
}

void DelayMs(int32_t n) {
    NotePlatformCall();
    // Tested before the cast, which would turn -1 into 4294967295 ms.
    if (n > 0) {
        AdvanceGameClock(static_cast<uint32_t>(n));
    }
}

void ResetGameClock() {
    gClockMs = 0;
    gPreviousCallWasEmptyPoll = false;
}
