#include "platform/machine/speaker.h"

#include "platform/machine/clock.h"
#include "platform/run/backend.h"
#include "platform/run/session.h"

void SpeakerTone(int32_t hz) {
    NotePlatformCall();
    LogSpeakerTone(hz);
    CurrentBackend().Speaker(GameClockMs(), hz >= kLowestAudibleHz ? hz : 0);
}

void SpeakerOff() {
    NotePlatformCall();
    LogSpeakerOff();
    CurrentBackend().Speaker(GameClockMs(), 0);
}
