#include "platform/realtime/speaker_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A gentle low-pass above the speaker's useful range takes the edge off the clicks where a
// tone starts and stops.
constexpr double kSmoothingCutoffHz = 12000.0;

// The band-limited step correction of a square-wave edge (polynomial BLEP): it rounds the
// jump over the sample on either side so that partials above the Nyquist frequency do not
// fold back as harsh aliases.
double EdgeCorrection(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

float VolumeAmplitude(int volume) {
    const float share = static_cast<float>(std::clamp(volume, 0, kMaxVolume)) / kMaxVolume;
    return kSpeakerAmplitude * share * share;
}

SpeakerRenderer::SpeakerRenderer(int sampleRate)
    : sampleRate_(sampleRate),
      smoothing_(static_cast<float>(
          1.0 - std::exp(-2.0 * std::numbers::pi * kSmoothingCutoffHz / sampleRate))),
      amplitude_(VolumeAmplitude(kMaxVolume)) {}

void SpeakerRenderer::SetVolume(int volume) {
    amplitude_ = VolumeAmplitude(volume);
}

void SpeakerRenderer::Queue(SpeakerEvent event) {
    if (!queue_.empty() && event.sample < queue_.back().sample) {
        event.sample = queue_.back().sample;
    }
    queue_.push_back(event);
}

void SpeakerRenderer::ApplyDueEvents() {
    while (!queue_.empty() && queue_.front().sample <= position_) {
        const int32_t hz = queue_.front().hz;
        queue_.pop_front();
        const double step = hz > 0 ? static_cast<double>(hz) / sampleRate_ : 0.0;
        // A pitch the output cannot carry (at or above half the sample rate) is silence.
        const double audible = step < 0.5 ? step : 0.0;
        if (step_ == 0.0) {
            phase_ = 0.0;
        }
        step_ = audible;
    }
}

float SpeakerRenderer::NextSample() {
    ApplyDueEvents();
    double value = 0.0;
    if (step_ > 0.0) {
        // The phase of the falling edge. Just below 0.5, phase + 0.5 may round to 1.0: it must
        // stay there, the end of the period, and not wrap to 0, where the rising edge's
        // correction would double the wave for a sample.
        const bool high = phase_ < 0.5;
        const double half = high ? phase_ + 0.5 : phase_ - 0.5;
        value = (high ? 1.0 : -1.0) + EdgeCorrection(phase_, step_) - EdgeCorrection(half, step_);
        phase_ += step_;
        phase_ -= std::floor(phase_);
    }
    smoothed_ += smoothing_ * (static_cast<float>(value) * amplitude_ - smoothed_);
    ++position_;
    return smoothed_;
}

void SpeakerRenderer::Render(std::span<float> out) {
    for (float& sample : out) {
        sample = NextSample();
    }
}
