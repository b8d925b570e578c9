// The pseudo-random generator behind the game's odds: the 32-bit Mersenne Twister
// (std::mt19937) with rejection sampling, so that a seed plays the same game on every machine.
#pragma once
#include <cstdint>

// A pseudo-random integer 0 .. n-1 (0 when n <= 0).
int32_t RandomBelow(int32_t n);

// Seeds the generator from the clock, or with the seed the hooks fix.
void SeedRandomFromClock();
void SeedRandom(uint32_t seed);
// The seed last used, for the record file.
uint32_t RandomSeed();
