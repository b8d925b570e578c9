// The PC speaker on the sound card: speaker events stamped with the wall-clock time they are
// due, rendered as a square wave in the audio callback a fixed latency later.
#pragma once
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/realtime/speaker_renderer.h"
#include "platform/realtime/speaker_timeline.h"

class SdlSpeaker {
  public:
    using Clock = std::chrono::steady_clock;

    // Opens the default audio device (SDL_AUDIODRIVER chooses the driver) at the volume, 0 to
    // kMaxVolume; without a device the speaker stays silent.
    explicit SdlSpeaker(int volume);
    ~SdlSpeaker();
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    // True when a sound device was found (it may be resting).
    bool open() const { return found_; }
    // Called from the window's thread; a tone already sounding changes its loudness with the
    // next buffer the device plays.
    void SetVolume(int volume);
    int volume() const { return volume_; }
    // The speaker changes (hz > 0 a tone, 0 off) at wall-clock time due. Never waits for the
    // sound device: the change is only noted for the audio callback.
    void Change(Clock::time_point due, int32_t hz);

  private:
    struct TimedChange {
        Clock::time_point due;
        int32_t hz;
    };

    // Opens the device paused, with a timeline of its own.
    bool OpenDevice();
    bool QuietlyOpenDevice();
    // The keeper's thread: a sound device left open wakes its thread every buffer even in
    // silence, so once the speaker has been off for a while the keeper closes it, and opens it
    // again for the next tone. Closing waits for SDL's audio thread and opening for the sound
    // server, which the game thread never does.
    void Keep();
    static void Callback(void* self, Uint8* stream, int length);
    void Fill(int16_t* out, int count);
    void Place(const TimedChange& change);

    // Set once at the start, then read only.
    bool found_ = false;
    // Set by the window's thread, read by the audio callback.
    std::atomic<int> volume_;
    // Owned by the keeper's thread (and the constructor and destructor around it).
    SDL_AudioDeviceID device_ = 0;

    // Guards what the game thread, the keeper and the audio callback share.
    std::mutex mutex_;
    std::condition_variable keeperWanted_;
    std::vector<TimedChange> pending_;
    Clock::time_point lastChange_;
    bool silent_ = true;
    bool resting_ = false;  // closed (or being closed) for the silence
    bool stopping_ = false;

    // The audio callback's own, set up by the keeper while no device plays.
    std::unique_ptr<SpeakerRenderer> renderer_;
    std::unique_ptr<SpeakerTimeline> timeline_;
    std::vector<TimedChange> taken_;
    std::vector<float> scratch_;
    // How much later than usual the changes are placed since the device woke up after the
    // first of them was due, so that they keep their spacing; dropped again in silence.
    Clock::duration lag_{};
    int64_t lastSample_ = 0;
    int32_t lastHz_ = 0;

    std::thread keeper_;
};
