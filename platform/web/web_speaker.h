// The PC speaker in the page: the same square wave and event timeline as the desktop's sound
// card, rendered into Web Audio's buffers. Browsers start sound only after a key press, so the
// speaker stays silent until the page has opened its audio output.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/realtime/speaker_renderer.h"
#include "platform/realtime/speaker_timeline.h"

class WebSpeaker {
  public:
    using Clock = std::chrono::steady_clock;

    // The page's audio output has opened at sampleRate, rendering blocks of blockSamples.
    void Open(int sampleRate, int blockSamples);
    bool open() const { return renderer_ != nullptr; }
    // The speaker changes (hz > 0 a tone, 0 off) at wall-clock time due.
    void Change(Clock::time_point due, int32_t hz);
    // The next count samples, for the page's audio output.
    const float* Render(int count);
    // The page's volume control, 0 to kMaxVolume; it may move before the sound opens.
    void SetVolume(int volume);
    int volume() const { return volume_; }

  private:
    std::unique_ptr<SpeakerRenderer> renderer_;
    std::unique_ptr<SpeakerTimeline> timeline_;
    std::vector<float> block_;
    int volume_ = kDefaultVolume;
};

WebSpeaker& PageSpeaker();
