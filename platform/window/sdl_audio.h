// The PC speaker on the sound card: speaker events stamped with the wall-clock time they are
// due, rendered as a square wave in the audio callback a fixed latency later.
#pragma once
#include <SDL.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/realtime/speaker_renderer.h"
#include "platform/realtime/speaker_timeline.h"

class SdlSpeaker {
  public:
    using Clock = std::chrono::steady_clock;

    // Opens the default audio device (SDL_AUDIODRIVER chooses the driver); without one the
    // speaker stays silent.
    SdlSpeaker();
    ~SdlSpeaker();
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    bool open() const { return device_ != 0; }
    // The speaker changes (hz > 0 a tone, 0 off) at wall-clock time due.
    void Change(Clock::time_point due, int32_t hz);
    // A sound device left open wakes its thread every buffer even in silence: once the
    // speaker has been off for a while the device is closed, and the next tone opens it again
    // (placed as every tone is, a fixed latency after it is due, so its start is heard).
    void RestWhenSilent(Clock::time_point now);

  private:
    bool OpenDevice();
    bool QuietlyOpenDevice();
    static void Callback(void* self, Uint8* stream, int length);
    void Fill(int16_t* out, int count);

    SDL_AudioDeviceID device_ = 0;
    bool resting_ = false;
    bool silent_ = true;
    Clock::time_point lastChange_;
    std::unique_ptr<SpeakerRenderer> renderer_;
    std::unique_ptr<SpeakerTimeline> timeline_;
    std::vector<float> scratch_;
};
