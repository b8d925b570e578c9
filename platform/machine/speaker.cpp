/*
 * Counts each speaker call as a platform call, then passes it to the installed hooks.
 */
#include "platform/machine/speaker.h"

#include "platform/machine/clock.h"
#include "platform/machine/machine_hooks.h"

void SpeakerTone(int32_t hz) {
    NotePlatformCall();
    Hooks().ToneStarted(hz);
}

void SpeakerOff() {
    NotePlatformCall();
    Hooks().ToneStopped();
}
