// Measures the window's timing on a real display: how precisely DelayMs waits, and how long a
// drawing takes to reach the screen. Built and run by tools/measure_window.sh.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/speaker.h"
#include "platform/machine/video.h"
#include "platform/run/backend.h"
#include "platform/run/options.h"
#include "platform/run/session.h"
#include "platform/run/window_module.h"
#include "platform/window/sdl_stats.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Summary {
    double median;
    double worst;
};

Summary Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

// What else happens between the waits.
enum class Beside { kNothing, kDrawing, kSoundWaking, kFallingTone };

// The sound device rests after two seconds of silence: a short tone this often wakes it again.
constexpr int kWakingToneEveryMs = 2500;
constexpr int kWakingToneMs = 20;
constexpr int32_t kWakingToneHz = 440;
// A falling brick's tone: a new pitch at every step.
constexpr int32_t kFallingToneHz = 300;
constexpr int32_t kFallingToneStepHz = 7;
constexpr int kFallingToneSteps = 100;

// Waits of n ms, each error the distance of the return from the game clock's target.
void MeasureDelays(int n, int count, Beside beside) {
    std::vector<double> errors;
    uint8_t* screen = VgaVideoMemory();
    const uint64_t rests = SdlStats().speakerRests;
    const uint64_t wakes = SdlStats().speakerWakes;
    const uint64_t late = SdlStats().speakerLateChanges;
    int changes = 0;
    const int toneEvery = kWakingToneEveryMs / n;
    for (int i = 0; i < count; ++i) {
        if (beside == Beside::kDrawing) {
            screen[i % kVgaFrameBytes] ^= 0xFF;
        }
        if (beside == Beside::kSoundWaking && i % toneEvery == 0) {
            SpeakerTone(kWakingToneHz);
            ++changes;
        }
        if (beside == Beside::kSoundWaking && i % toneEvery == kWakingToneMs / n) {
            SpeakerOff();
            ++changes;
        }
        if (beside == Beside::kFallingTone) {
            SpeakerTone(kFallingToneHz + kFallingToneStepHz * (i % kFallingToneSteps));
            ++changes;
        }
        DelayMs(n);
        errors.push_back(std::abs(SdlStats().lastWaitLateMs));
    }
    const Summary s = Summarise(errors);
    const auto over = [&](double limit) {
        return std::count_if(errors.begin(), errors.end(), [&](double e) { return e > limit; });
    };
    if (beside == Beside::kFallingTone) {
        SpeakerOff();
        ++changes;
    }
    const char* besides[] = {"", " while drawing", " with the sound device resting and waking",
                             " with a new tone each"};
    std::printf(
        "DelayMs(%3d) x %4d: median error %.3f ms, worst %.3f ms, %ld over 1 ms, %ld over 2 "
        "ms%s\n",
        n, count, s.median, s.worst, over(1.0), over(2.0), besides[static_cast<int>(beside)]);
    if (changes > 0) {
        // Wait for the last change to be placed, and for the device to rest after it.
        DelayMs(kWakingToneEveryMs);
        std::printf(
            "    the sound device rested %lu times and woke %lu times; %lu of %d speaker changes "
            "came too late for their own sample\n",
            static_cast<unsigned long>(SdlStats().speakerRests - rests),
            static_cast<unsigned long>(SdlStats().speakerWakes - wakes),
            static_cast<unsigned long>(SdlStats().speakerLateChanges - late), changes);
    }
}

// From a change of the picture to the end of the present that shows it.
void MeasurePresentLatency(int count) {
    std::mt19937 random(1);
    std::vector<double> latencies;
    uint8_t* screen = VgaVideoMemory();
    for (int i = 0; i < count; ++i) {
        DelayMs(static_cast<int>(random() % 20));
        const uint64_t before = SdlStats().presents;
        screen[(i * 7919) % kVgaFrameBytes] ^= 0x55;
        const Clock::time_point drawn = Clock::now();
        while (SdlStats().presents == before) {
            DelayMs(1);
        }
        const auto shown = Clock::time_point(std::chrono::nanoseconds(SdlStats().lastPresentNs));
        latencies.push_back(std::chrono::duration<double, std::milli>(shown - drawn).count());
    }
    const Summary s = Summarise(latencies);
    std::printf("drawing to present x %d: median %.2f ms, worst %.2f ms\n", count, s.median,
                s.worst);
}

}  // namespace

// usage: window_timing [SCALE]
int main(int argc, char** argv) {
    PlatformOptions options;
    if (argc > 1) {
        options.scale = std::atoi(argv[1]);
    }
    std::unique_ptr<Backend> backend(PalvekOpenWindow(&options));
    if (!backend) {
        std::fprintf(stderr, "window_timing: no window could be opened\n");
        return 1;
    }
    InstallBackend(std::move(backend));
    // The run's hooks carry the game clock's moves to the window.
    InstallRunHooks();
    BiosSetVideoMode(kBiosModeVga256);
    DelayMs(500);  // let the window settle
    MeasureDelays(3, 300, Beside::kNothing);
    MeasureDelays(5, 300, Beside::kNothing);
    MeasureDelays(150, 200, Beside::kNothing);
    MeasureDelays(3, 300, Beside::kDrawing);
    MeasureDelays(5, 300, Beside::kDrawing);
    // As many waits as the next run, to compare its worst with: the device stays at rest.
    MeasureDelays(5, 3000, Beside::kNothing);
    // Six times the device closes after the silence and opens again for the next tone.
    MeasureDelays(5, 3000, Beside::kSoundWaking);
    MeasureDelays(1, 3000, Beside::kFallingTone);
    MeasurePresentLatency(200);
    CurrentBackend().Shutdown();
    return 0;
}
