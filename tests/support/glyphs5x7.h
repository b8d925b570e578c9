// The 256-colour set-up's 5x7 glyphs as the tests know them: 83 characters with glyphs of
// their own, and the diamond that every other byte shows.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct Glyph5x7 {
    uint8_t code;                     // code page 437
    std::array<const char*, 7> rows;  // top to bottom, five columns each: '#' set, '.' clear
};

const std::vector<Glyph5x7>& Glyphs5x7();
const Glyph5x7& DefaultGlyph5x7();
// The glyph a byte is drawn with: its own, or the diamond.
const Glyph5x7& Glyph5x7Of(uint8_t code);
