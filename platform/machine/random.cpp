/*
 * Keeps one generator and its last seed, so that a run can be repeated from the seed and the same
 * sequence of draws.
 */
#include "platform/machine/random.h"

#include <chrono>
#include <random>

#include "platform/machine/clock.h"
#include "platform/machine/machine_hooks.h"

namespace {

std::mt19937 gGenerator;
uint32_t gSeed = 0;

}  // namespace

void SeedRandom(uint32_t seed) {
    gSeed = seed;
    gGenerator.seed(seed);
}

void SeedRandomFromClock() {
    NotePlatformCall();
    if (const auto seed = Hooks().FixedSeed()) {
        SeedRandom(*seed);
    } else {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        // Only the low 32 bits of the microsecond count are kept.
        SeedRandom(static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    }
}

uint32_t RandomSeed() {
    return gSeed;
}

int32_t RandomBelow(int32_t n) {
    NotePlatformCall();
    if (n <= 0) {
        return 0;
    }
    // Rejection sampling: every result equally likely, and the same on every standard library.
    const uint64_t range = static_cast<uint64_t>(UINT32_MAX) + 1;
    // The largest multiple of n within the range: for n = 10 it is 4294967290, and the six draws
    // above are repeated, since they would favour 0 to 5.
    const uint64_t limit = range - range % static_cast<uint64_t>(n);
    uint64_t r = gGenerator();
    while (r >= limit) {
        r = gGenerator();
    }
    return static_cast<int32_t>(r % static_cast<uint64_t>(n));
}
