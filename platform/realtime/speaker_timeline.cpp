/*
 * Maps wall-clock times to sample numbers through an anchor, a time paired with a sample.
 * NoteRendering records where the output stands, and SampleAt uses that for a fresh estimate,
 * which only serves to check the anchor or replace it.
 */
#include "platform/realtime/speaker_timeline.h"

#include <cmath>

namespace {

// The drift between the sound card and the wall clock the fixed mapping tolerates before it
// is moved.
constexpr double kDriftToleranceSeconds = 0.010;

double Seconds(SpeakerTimeline::Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

SpeakerTimeline::SpeakerTimeline(int sampleRate, double latencySeconds)
    : rate_(sampleRate), latencySeconds_(latencySeconds) {}

void SpeakerTimeline::NoteRendering(int64_t position, Clock::time_point now) {
    renderPosition_ = position;
    renderTime_ = now;
    rendered_ = true;
}

int64_t SpeakerTimeline::SampleAt(Clock::time_point due, int64_t position) {
    if (!rendered_) {
        renderPosition_ = position;
        renderTime_ = Clock::now();
    }
    const double fresh = renderPosition_ + (Seconds(due - renderTime_) + latencySeconds_) * rate_;
    // At 48000 samples a second the tolerance is 480 samples. Within it the old anchor gives the
    // answer, so jitter in the render times does not reach the spacing.
    if (!anchored_ || std::abs(anchorSample_ + Seconds(due - anchorTime_) * rate_ - fresh) >
                          kDriftToleranceSeconds * rate_) {
        anchorTime_ = due;
        anchorSample_ = std::llround(fresh);
        anchored_ = true;
    }
    return anchorSample_ + std::llround(Seconds(due - anchorTime_) * rate_);
}
