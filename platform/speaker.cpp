/*
 * Tones reach the current backend stamped with the game clock; 0 Hz means silence, and anything
 * below kLowestAudibleHz becomes that.
 */
#include "platform/speaker.h"

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/session.h"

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
