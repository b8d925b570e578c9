// The desktop backend's own figures, read by the timing measurements.
#pragma once
#include <chrono>
#include <cstdint>

struct SdlWindowStats {
    uint64_t presents = 0;
    std::chrono::steady_clock::time_point lastPresent;
    // How late the wall clock was when the last WaitForGameClock returned, in milliseconds
    // (negative: early).
    double lastWaitLateMs = 0.0;
};

const SdlWindowStats& SdlStats();
