/*
 * Sounds one brief tone, waiting just as long when sound is off.
 */
#include "base/click.h"

#include "base/state.h"
#include "platform/machine/clock.h"
#include "platform/machine/speaker.h"

void Click() {
    if (soundOn) {
        SpeakerTone(kClickHz);
    }
    DelayMs(kClickMs);
    SpeakerOff();
}
