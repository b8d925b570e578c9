// The desktop backend's own figures, read by the timing measurements.
#pragma once
#include <atomic>
#include <cstdint>

struct SdlWindowStats {
    std::atomic<uint64_t> presents{0};
    // When the latest present finished, in steady-clock nanoseconds.
    std::atomic<int64_t> lastPresentNs{0};
    // How late the wall clock was when the last WaitForGameClock returned, in milliseconds
    // (negative: early).
    std::atomic<double> lastWaitLateMs{0.0};
    // How often the sound device was closed for the silence, and opened again for a tone.
    std::atomic<uint64_t> speakerRests{0};
    std::atomic<uint64_t> speakerWakes{0};
    // Speaker changes that came too late for their own place (and moved those after them).
    std::atomic<uint64_t> speakerLateChanges{0};
};

SdlWindowStats& SdlStats();
