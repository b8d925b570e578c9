// The PC speaker as a sound card hears it: a square wave that follows a queue of timed
// on/off events, free of SDL so that the samples can be checked without a sound device.
#pragma once
#include <cstdint>
#include <deque>
#include <span>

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
};

// The loudness of the square wave, well below full scale.
inline constexpr float kSpeakerAmplitude = 0.25f;
