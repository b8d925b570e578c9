// A picture being painted: one byte a pixel holding a colour number, addressed in the
// 320-pixel layout of the game. On the 640-pixel EGA screen every layout pixel is two screen
// pixels wide, so one painting serves all three set-ups.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Surface {
    uint8_t* pixels;
    int width;   // screen pixels
    int height;  // screen pixels
    int sx;      // screen pixels per layout pixel across
};

// A small picture given as rows of characters; '.' leaves the pixel alone.
using Bitmap = std::vector<std::string>;

void PlotScreen(Surface& s, int screenX, int y, uint8_t colour);
void Plot(Surface& s, int x, int y, uint8_t colour);
uint8_t PixelAt(const Surface& s, int x, int y);
void FillRect(Surface& s, int x1, int y1, int x2, int y2, uint8_t colour);
// A raised box: light on the top and left edge, dark on the bottom and right edge.
void BevelBox(Surface& s, int x1, int y1, int x2, int y2, uint8_t light, uint8_t fill,
              uint8_t dark);
// Draws the '#' pixels of a bitmap in one colour, each bitmap pixel a block of size x size.
void DrawBitmap(Surface& s, int x, int y, const Bitmap& bitmap, uint8_t colour, int size = 1);
// Text in the library's 8x8 font, each font pixel a block of scaleX x scaleY.
void DrawText8(Surface& s, int x, int y, const std::string& text, uint8_t colour, int scaleX = 1,
               int scaleY = 1);
int Text8Width(const std::string& text, int scaleX = 1);

// 4x4 ordered dither: picks `high` over `low` for the share t (0..1) of the pixels.
uint8_t Dither(uint8_t low, uint8_t high, double t, int screenX, int y);
