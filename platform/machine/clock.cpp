#include "platform/machine/clock.h"

#include "platform/machine/keyboard.h"
#include "platform/run/backend.h"
#include "platform/run/keyscript.h"
#include "platform/run/session.h"

namespace {

uint32_t gClockMs = 0;
bool gPreviousCallWasEmptyPoll = false;

}  // namespace

uint32_t GameClockMs() {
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
    CurrentBackend().WaitForGameClock(gClockMs);
    DeliverWindowKeystrokes();
    ReadKeyScriptOn();
    CheckEndOfRun();
}

void DelayMs(int32_t n) {
    NotePlatformCall();
    if (n > 0) {
        AdvanceGameClock(static_cast<uint32_t>(n));
    }
}

void ResetGameClock() {
    gClockMs = 0;
    gPreviousCallWasEmptyPoll = false;
}
