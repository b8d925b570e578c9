// Where each change of the speaker lands on the sound card's timeline, and what the card then
// plays: a change due at a wall-clock time sounds a fixed latency later, at its own sample, so
// that a 5 ms click is 5 ms long however the card's buffers fall.
#include "platform/realtime/speaker_timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/realtime/speaker_renderer.h"

namespace {

using Clock = SpeakerTimeline::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr int kRate = 48000;
constexpr int kSamplesPerMs = kRate / 1000;
constexpr double kLatencySeconds = 0.004;
constexpr int kLatencySamples = 192;  // 4 ms at 48 kHz
constexpr int kBlock = 512;           // the card's buffer, as SDL asks for them
constexpr float kSoundingLevel = 0.01f;

const Clock::time_point kStart = Clock::time_point() + std::chrono::hours(1);

// The wall-clock time at which a card that keeps time exactly starts rendering sample n.
Clock::time_point WhenRendering(int64_t n) {
    return kStart + microseconds(n * 1000000 / kRate);
}

TEST(SpeakerTimeline, PutsAChangeTheLatencyAfterItIsDue) {
    SpeakerTimeline timeline(kRate, kLatencySeconds);
    timeline.NoteRendering(kBlock, WhenRendering(kBlock));
    const Clock::time_point due = kStart + milliseconds(20);
    EXPECT_EQ(timeline.SampleAt(due, kBlock), 20 * kSamplesPerMs + kLatencySamples);
}

// The changes keep their spacing to the sample while the card's clock runs a little off the
// wall clock; once it is off by more than 10 ms the timeline follows the card again.
TEST(SpeakerTimeline, KeepsTheSpacingOfChangesUntilTheCardDriftsTooFar) {
    SpeakerTimeline timeline(kRate, kLatencySeconds);
    timeline.NoteRendering(0, kStart);
    const int64_t first = timeline.SampleAt(kStart + milliseconds(10), 0);
    // The card has rendered 4 ms less than the wall clock says by the next buffer.
    timeline.NoteRendering(kBlock, WhenRendering(kBlock) + milliseconds(4));
    EXPECT_EQ(timeline.SampleAt(kStart + milliseconds(15), kBlock), first + 5 * kSamplesPerMs);
    // 12 ms less: the change sounds where the card stands now, the latency after it is due,
    // 12 ms earlier on the card's timeline than the wall clock would put it.
    timeline.NoteRendering(2 * kBlock, WhenRendering(2 * kBlock) + milliseconds(12));
    EXPECT_EQ(timeline.SampleAt(kStart + milliseconds(30), 2 * kBlock),
              (30 - 12) * kSamplesPerMs + kLatencySamples);
}

// The first and last sample that sound.
struct Sounding {
    int64_t first = -1;
    int64_t last = -1;
};

// The game's click, 100 Hz for 5 ms, due 20 ms after the card started, rendered buffer by
// buffer as a backend does: the timeline hears of each buffer just before it is rendered, and
// the click is placed when the game makes it, while the buffer before it plays.
Sounding PlayAClick() {
    SpeakerTimeline timeline(kRate, kLatencySeconds);
    SpeakerRenderer renderer(kRate);
    std::vector<float> out(4 * kBlock);
    for (int block = 0; block < 4; ++block) {
        timeline.NoteRendering(renderer.position(), WhenRendering(renderer.position()));
        if (block == 1) {
            for (const auto& [ms, hz] : {std::pair{20, 100}, std::pair{25, 0}}) {
                renderer.Queue(
                    {timeline.SampleAt(kStart + milliseconds(ms), renderer.position()), hz});
            }
        }
        renderer.Render(std::span<float>(out.data() + block * kBlock, kBlock));
    }
    Sounding sounding;
    for (size_t i = 0; i < out.size(); ++i) {
        if (std::abs(out[i]) > kSoundingLevel) {
            sounding.first = sounding.first < 0 ? static_cast<int64_t>(i) : sounding.first;
            sounding.last = static_cast<int64_t>(i);
        }
    }
    return sounding;
}

TEST(SpeakerTimeline, AClickSoundsAtItsSamplesForItsLength) {
    const Sounding click = PlayAClick();
    const int64_t start = 20 * kSamplesPerMs + kLatencySamples;
    // The first sample of the edge is rounded off, and the smoothing rises within a sample.
    EXPECT_GE(click.first, start);
    EXPECT_LE(click.first, start + 2);
    // 5 ms and the smoothing's short tail.
    EXPECT_GE(click.last, start + 5 * kSamplesPerMs - 1);
    EXPECT_LE(click.last, start + 5 * kSamplesPerMs + 8);
}

}  // namespace
