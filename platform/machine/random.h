// The pseudo-random generator behind the game's odds: the 32-bit Mersenne Twister
// (std::mt19937) with rejection sampling, so that a seed plays the same game on every machine.
#pragma once
#include <cstdint>
#include <optional>

// A pseudo-random integer 0 .. n-1 (0 when n <= 0).
int32_t RandomBelow(int32_t n);

// Seeds the generator: with --seed or the key script's seed when given, else from the clock.
void SeedRandomFromClock();
void SeedRandom(uint32_t seed);
// The seed of the key script, used when no --seed is given.
void SetScriptSeed(std::optional<uint32_t> seed);
// The seed last used, for the record file.
uint32_t RandomSeed();
