// The speaker's square wave, rendered from timed events and measured sample by sample.
#include "platform/realtime/speaker_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kSamplesPerMs = kRate / 1000;
constexpr float kSoundingLevel = 0.01f;

struct Tone {
    double startMs;
    int32_t hz;  // 0: off
};

std::vector<float> Render(const std::vector<Tone>& events, double totalMs,
                          int volume = kMaxVolume) {
    SpeakerRenderer renderer(kRate);
    renderer.SetVolume(volume);
    for (const Tone& tone : events) {
        renderer.Queue(SpeakerEvent{std::llround(tone.startMs * kSamplesPerMs), tone.hz});
    }
    std::vector<float> out(static_cast<size_t>(totalMs * kSamplesPerMs));
    // In device-sized buffers, as the audio callback asks for them.
    constexpr size_t kBuffer = 512;
    for (size_t at = 0; at < out.size(); at += kBuffer) {
        renderer.Render(std::span<float>(out.data() + at, std::min(kBuffer, out.size() - at)));
    }
    return out;
}

// The milliseconds from the first to the last sample that sounds.
double SoundingMs(const std::vector<float>& samples) {
    auto loud = [](float s) { return std::abs(s) > kSoundingLevel; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end()) {
        return 0.0;
    }
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    return static_cast<double>(samples.rend() - last - (first - samples.begin())) / kSamplesPerMs;
}

// The pitch between two times, from the spacing of the zero crossings inside them.
double PitchHz(const std::vector<float>& samples, double fromMs, double toMs) {
    std::vector<double> crossings;
    const size_t from = static_cast<size_t>(fromMs * kSamplesPerMs);
    const size_t to = static_cast<size_t>(toMs * kSamplesPerMs);
    for (size_t i = from + 1; i < to; ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            crossings.push_back(i - 1 + samples[i - 1] / (samples[i - 1] - samples[i]));
        }
    }
    if (crossings.size() < 2) {
        return 0.0;
    }
    const double halfPeriod = (crossings.back() - crossings.front()) / (crossings.size() - 1);
    return kRate / (2.0 * halfPeriod);
}

// The strength of one frequency in the samples (Goertzel), relative to full scale.
double Magnitude(const std::vector<float>& samples, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / kRate;
    double s1 = 0.0;
    double s2 = 0.0;
    for (float x : samples) {
        const double s = x + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2) * 2.0 / samples.size();
}

struct LengthCase {
    const char* name;
    int32_t hz;
    double ms;
};

class ToneLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ToneLengthTest, SoundsForItsOwnLength) {
    const LengthCase& c = GetParam();
    const auto samples = Render({{10.0, c.hz}, {10.0 + c.ms, 0}}, 10.0 + c.ms + 20.0);
    EXPECT_NEAR(SoundingMs(samples), c.ms, 0.1);
}

INSTANTIATE_TEST_SUITE_P(SpeakerLengths, ToneLengthTest,
                         ::testing::Values(LengthCase{"tone_3ms", 1000, 3.0},
                                           LengthCase{"click_5ms", 100, 5.0},
                                           LengthCase{"high_tone_3ms", 5000, 3.0},
                                           LengthCase{"long_tone", 440, 150.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpeakerRendererTest, EveryStepOfAFastSweepSoundsAtItsPitch) {
    constexpr int kSteps = 12;
    constexpr double kStepMs = 10.0;
    std::vector<Tone> events;
    for (int i = 0; i < kSteps; ++i) {
        events.push_back({i * kStepMs, 3000 - 200 * i});
    }
    events.push_back({kSteps * kStepMs, 0});
    const auto samples = Render(events, kSteps * kStepMs + 10.0);
    EXPECT_NEAR(SoundingMs(samples), kSteps * kStepMs, 0.1);
    for (int i = 0; i < kSteps; ++i) {
        const double hz = 3000 - 200 * i;
        EXPECT_NEAR(PitchHz(samples, i * kStepMs, (i + 1) * kStepMs), hz, hz * 0.01)
            << "step " << i;
    }
}

TEST(SpeakerRendererTest, PhaseRunsOnAcrossARepeatedPitch) {
    const auto plain = Render({{0.0, 700}}, 20.0);
    const auto restated = Render({{0.0, 700}, {7.3, 700}, {11.0, 700}}, 20.0);
    EXPECT_EQ(plain, restated);
}

TEST(SpeakerRendererTest, AnEventAlreadyDueSoundsAtOnce) {
    SpeakerRenderer renderer(kRate);
    std::vector<float> out(kSamplesPerMs * 10);
    renderer.Render(out);
    renderer.Queue(SpeakerEvent{0, 1000});
    renderer.Render(out);
    EXPECT_NEAR(SoundingMs(out), 10.0, 0.1);
}

struct SilenceCase {
    const char* name;
    int32_t hz;
};

class SilentToneTest : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(SilentToneTest, MakesNoSound) {
    const auto samples = Render({{0.0, GetParam().hz}}, 20.0);
    EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 0.0f);
    EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(SpeakerSilence, SilentToneTest,
                         ::testing::Values(SilenceCase{"off", 0}, SilenceCase{"at_nyquist", 24000},
                                           SilenceCase{"above_nyquist", 30000},
                                           SilenceCase{"far_above", 1000000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpeakerRendererTest, NothingClipsAndTheVolumeIsModest) {
    for (int32_t hz : {19, 100, 440, 3000, 9000, 15000, 23000}) {
        const auto samples = Render({{0.0, hz}, {30.0, 0}, {31.0, hz}}, 60.0);
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        EXPECT_LE(std::max(-*low, *high), kSpeakerAmplitude * 1.05f) << hz << " Hz";
    }
}

// The amplitude goes with the square of the volume: full volume is the square wave at a quarter
// of full scale, half volume a quarter of that.
struct VolumeCase {
    const char* name;
    int volume;
    float peak;
};

class VolumeTest : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeTest, ScalesTheWave) {
    const auto samples = Render({{0.0, 440}}, 50.0, GetParam().volume);
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_NEAR(*high, GetParam().peak, GetParam().peak * 0.01);
    EXPECT_NEAR(-*low, GetParam().peak, GetParam().peak * 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    SpeakerVolume, VolumeTest,
    ::testing::Values(VolumeCase{"full", 100, 0.25f}, VolumeCase{"seven_tenths", 70, 0.1225f},
                      VolumeCase{"half", 50, 0.0625f}, VolumeCase{"tenth", 10, 0.0025f},
                      VolumeCase{"silent", 0, 0.0f}, VolumeCase{"above_full_is_full", 1000, 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

// From phase 0, 30 steps of 800 Hz at 48000 Hz end a hair below half a period, where adding
// the half rounds to a whole one: the falling edge there must not shoot above the wave.
TEST(SpeakerRendererTest, AnEdgeAHairBeforeHalfAPeriodStaysWithinTheWave) {
    for (int32_t hz : {800, 1600, 2400}) {
        const auto samples = Render({{0.0, hz}}, 20.0);
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        EXPECT_LE(std::max(-*low, *high), kSpeakerAmplitude * 1.001f) << hz << " Hz";
    }
}

TEST(SpeakerRendererTest, HighTonesDoNotFoldBackAsAliases) {
    // The seventh harmonic of 7000 Hz (49000 Hz) would fold back to 1000 Hz, a seventh as
    // loud as the tone itself in a naive square wave.
    const auto samples = Render({{0.0, 7000}}, 200.0);
    const double tone = Magnitude(samples, 7000.0);
    EXPECT_LT(Magnitude(samples, 1000.0), tone * 0.03);
    EXPECT_LT(Magnitude(samples, 13000.0), tone * 0.05);
}

}  // namespace
