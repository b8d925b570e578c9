/*
 * Sounds one short tone if sound is on; the wait happens either way.
 */
#include "game/click.h"

#include "game/state.h"
#include "platform/machine/clock.h"
#include "platform/machine/speaker.h"

void Click() {
    if (soundOn) {
        SpeakerTone(kClickHz);
    }
    DelayMs(kClickMs);
    SpeakerOff();
}
