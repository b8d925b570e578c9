#include "game/click.h"

#include "game/state.h"
#include "platform/clock.h"
#include "platform/speaker.h"

void Click() {
    if (soundOn) {
        SpeakerTone(kClickHz);
    }
    DelayMs(kClickMs);
    SpeakerOff();
}
