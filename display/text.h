// Text output: the 5x7 font in the 256-colour set-up, the library's 8x8 font on CGA and EGA.
#pragma once
#include <cstdint>
#include <string>

// Palette indices of the 256-colour text and its shadow.
inline constexpr uint8_t kTextColour = 52;
inline constexpr uint8_t kShadowColour = 60;
// Pixels from one character to the next.
inline constexpr int16_t kCharAdvance = 8;

void VgaDrawChar(int16_t x, int16_t y, uint8_t ch, uint8_t colour);
void VgaDrawText(int16_t x, int16_t y, const std::string& text, uint8_t colour);
// A number in decimal, right-aligned with leading blanks in a field of width characters;
// a wider number is written in full.
std::string RightAligned(int32_t value, int width);

// Draws a text the way the display set-up needs it, with its shadow in 256-colour and EGA.
void DrawLabel(int16_t x, int16_t y, const std::string& text);
