// The PC speaker as a sound card hears it: a square wave that follows a queue of timed
// on/off events, free of SDL so that the samples can be checked without a sound device.
#pragma once
#include <cstdint>
#include <deque>
#include <span>

#include "platform/run/options.h"

// One speaker change at its own sample of the output timeline: hz > 0 starts a tone, 0 stops.
struct SpeakerEvent {
    int64_t sample;
    int32_t hz;
};

class SpeakerRenderer {
  public:
    explicit SpeakerRenderer(int sampleRate);

    // Queues a change; an event earlier than the last queued one takes effect with it.
    void Queue(SpeakerEvent event);
    // Renders the next out.size() samples of the timeline, applying each queued event at its
    // own sample (events already in the past apply at once).
    void Render(std::span<float> out);

    // The player's volume, 0 to kMaxVolume; it applies from the next sample on.
    void SetVolume(int volume);

    int sampleRate() const { return sampleRate_; }
    // The timeline position of the next sample Render writes.
    int64_t position() const { return position_; }

  private:
    float NextSample();
    void ApplyDueEvents();

    int sampleRate_;
    int64_t position_ = 0;
    std::deque<SpeakerEvent> queue_;
    double phase_ = 0.0;  // 0..1 through the current period, kept across pitch changes
    double step_ = 0.0;   // phase advance a sample; 0 while silent
    float smoothed_ = 0.0f;
    float smoothing_;
    float amplitude_;
};

// The loudness of the square wave at full volume, well below full scale.
inline constexpr float kSpeakerAmplitude = 0.25f;

// The player's volume (options.h): 0 is silence, kMaxVolume the full square wave. The amplitude
// follows the square of the volume, so that each step sounds about as far from the next as any
// other: 50 is a quarter of the amplitude (12 dB down), 10 a hundredth (40 dB down).
inline constexpr int kVolumeStep = 10;
// Where a player starts who has set none: the full square wave is harsh, and louder than
// most of what a desktop plays (figures in README.md).
inline constexpr int kDefaultVolume = 70;

float VolumeAmplitude(int volume);
