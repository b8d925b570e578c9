// Where a speaker change belongs on the sound card's timeline: the game stamps each change
// with the wall-clock time it is due, the sound output renders blocks of samples now and then,
// and a fixed latency behind the game keeps every change at a sample of its own.
#pragma once
#include <chrono>
#include <cstdint>

class SpeakerTimeline {
  public:
    using Clock = std::chrono::steady_clock;

    SpeakerTimeline(int sampleRate, double latencySeconds);

    // The output is about to render from sample position, at wall-clock time now.
    void NoteRendering(int64_t position, Clock::time_point now);
    // The sample at which a change due at wall-clock time due is heard; until the output has
    // rendered for the first time, the timeline stands at position now. The mapping stays
    // fixed, so that the spacing of the changes is kept exactly, until the sound card's clock
    // has drifted too far from the wall clock.
    int64_t SampleAt(Clock::time_point due, int64_t position);

  private:
    double rate_;
    double latencySeconds_;
    int64_t renderPosition_ = 0;
    Clock::time_point renderTime_;
    bool rendered_ = false;
    Clock::time_point anchorTime_;
    int64_t anchorSample_ = 0;
    bool anchored_ = false;
};
