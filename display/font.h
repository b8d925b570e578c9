// The 5x7 glyph font of the 256-colour set-up.
#pragma once
#include <cstdint>

inline constexpr int kGlyphColumns = 5;
inline constexpr int kGlyphRows = 7;

// The glyph of a byte, row by row, one bit a pixel with column 1 in bit 4 (0x10); the diamond
// for every byte without a glyph of its own.
const uint8_t* GlyphOf(uint8_t ch);
