// The speaker on a sound device, SDL's disk audio driver writing what it plays to a file: the
// device rests after a silence and wakes for the next tone, and every change still sounds at
// its own sample, also when it was due before the device had woken.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/sdl_audio.h"
#include "platform/window/sdl_stats.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The speaker's square wave is a quarter of full scale; a sample beyond this sounds.
constexpr int kAudible = 1000;
// A run of quiet samples this long ends a tone (far shorter than any pause below, far longer
// than the zero crossings inside a tone).
constexpr size_t kQuietRun = 64;
// The device rests after two seconds of silence; a loaded machine may take longer.
constexpr auto kRestDeadline = 30s;

struct Sounding {
    size_t first;       // sample
    size_t end;         // one past the last sample that sounds
    double halfPeriod;  // samples, from the zero crossings
};

std::vector<Sounding> Soundings(const std::vector<int16_t>& samples) {
    std::vector<Sounding> found;
    size_t i = 0;
    while (i < samples.size()) {
        if (std::abs(samples[i]) <= kAudible) {
            ++i;
            continue;
        }
        Sounding s{i, i, 0.0};
        std::vector<size_t> crossings;
        size_t quiet = 0;
        for (; i < samples.size() && quiet < kQuietRun; ++i) {
            quiet = std::abs(samples[i]) > kAudible ? 0 : quiet + 1;
            if (quiet == 0) {
                s.end = i + 1;
            }
            if (i > s.first && (samples[i - 1] < 0) != (samples[i] < 0)) {
                crossings.push_back(i);
            }
        }
        if (crossings.size() >= 2) {
            s.halfPeriod = static_cast<double>(crossings.back() - crossings.front()) /
                           static_cast<double>(crossings.size() - 1);
        }
        found.push_back(s);
    }
    return found;
}

class SdlSpeakerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/palvek-speaker-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        audio_ = dir_ / "audio.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", audio_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Waits until the device has rested once more than before: its file is then complete.
    static bool RestedAgain(uint64_t before) {
        const auto deadline = Clock::now() + kRestDeadline;
        while (SdlStats().speakerRests <= before) {
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // What the device played since it last woke (the disk driver starts its file afresh).
    std::vector<int16_t> Played() const {
        std::ifstream in(audio_, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
        return samples;
    }

    // Plays the changes on a device that has rested, each due its offset after base, and
    // returns what was heard.
    std::vector<Sounding> PlayAfterARest(Clock::duration base,
                                         std::initializer_list<std::pair<int, int32_t>> changes) {
        SdlSpeaker speaker(kMaxVolume);
        EXPECT_TRUE(speaker.open());
        const uint64_t rests = SdlStats().speakerRests;
        const uint64_t wakes = SdlStats().speakerWakes;
        EXPECT_TRUE(RestedAgain(rests)) << "the silent device never rested";
        const Clock::time_point start = Clock::now() + base;
        for (const auto& [ms, hz] : changes) {
            speaker.Change(start + std::chrono::milliseconds(ms), hz);
        }
        EXPECT_TRUE(RestedAgain(rests + 1)) << "the device never rested after the tones";
        EXPECT_EQ(SdlStats().speakerWakes, wakes + 1);
        return Soundings(Played());
    }

    std::filesystem::path dir_;
    std::filesystem::path audio_;
};

// The milliseconds from one sample to another, at the rate a 1000 Hz tone shows.
double Ms(double samples, const Sounding& kHzTone) {
    return samples / (2.0 * kHzTone.halfPeriod);
}

TEST_F(SdlSpeakerTest, TonesThatWakeTheDeviceKeepTheirLengthsAndPause) {
    // 40 ms of 1000 Hz, 20 ms of silence, 20 ms of 2000 Hz, due a little ahead.
    const auto heard = PlayAfterARest(100ms, {{0, 1000}, {40, 0}, {60, 2000}, {80, 0}});
    ASSERT_EQ(heard.size(), 2u);
    const Sounding& low = heard[0];
    const Sounding& high = heard[1];
    EXPECT_NEAR(low.halfPeriod / high.halfPeriod, 2.0, 0.02);
    EXPECT_NEAR(Ms(low.end - low.first, low), 40.0, 0.3);
    EXPECT_NEAR(Ms(high.first - low.end, low), 20.0, 0.3);
    EXPECT_NEAR(Ms(high.end - high.first, low), 20.0, 0.3);
}

TEST_F(SdlSpeakerTest, ChangesDueBeforeTheDeviceWokeStillSoundAtTheirSpacing) {
    // Due long before the device can have woken: they come late, but whole and in step.
    const auto heard = PlayAfterARest(-300ms, {{0, 1000}, {30, 0}, {45, 1000}, {55, 0}});
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(Ms(heard[0].end - heard[0].first, heard[0]), 30.0, 0.3);
    EXPECT_NEAR(Ms(heard[1].first - heard[0].end, heard[0]), 15.0, 0.3);
    EXPECT_NEAR(Ms(heard[1].end - heard[1].first, heard[0]), 10.0, 0.3);
}

}  // namespace
