/*
 * Drawing primitives for a Surface. Shapes and text are broken down into FillRect calls, which go
 * through Plot, where a layout pixel becomes sx screen pixels, to PlotScreen, which drops whatever
 * lies outside the picture. Callers may therefore paint over the edges without checking.
 */
#include "tools/artwork/surface.h"

#include "platform/machine/bgi.h"

namespace {

constexpr int kFontSize = 8;
constexpr int kBayerSize = 4;
// Each number from 0 to 15 appears once, spread so that neighbouring thresholds lie far apart.
constexpr int kBayer[kBayerSize][kBayerSize] = {
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
};
constexpr double kBayerLevels = kBayerSize * kBayerSize;

}  // namespace

void PlotScreen(Surface& s, int screenX, int y, uint8_t colour) {
    if (screenX >= 0 && screenX < s.width && y >= 0 && y < s.height) {
        s.pixels[y * s.width + screenX] = colour;
    }
}

void Plot(Surface& s, int x, int y, uint8_t colour) {
    for (int i = 0; i < s.sx; ++i) {
        PlotScreen(s, x * s.sx + i, y, colour);
    }
}

// Reads the leftmost screen pixel of the layout pixel. Outside the picture it gives 0, which
// cannot be told from colour 0.
uint8_t PixelAt(const Surface& s, int x, int y) {
    const int screenX = x * s.sx;
    if (screenX < 0 || screenX >= s.width || y < 0 || y >= s.height) {
        return 0;
    }
    return s.pixels[y * s.width + screenX];
}

void FillRect(Surface& s, int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            Plot(s, x, y, colour);
        }
    }
}

// Both corners are inclusive. The dark edges start one pixel in, so the top-right and bottom-left
// corners stay light.
void BevelBox(Surface& s, int x1, int y1, int x2, int y2, uint8_t light, uint8_t fill,
              uint8_t dark) {
    FillRect(s, x1, y1, x2, y2, fill);
    FillRect(s, x1, y1, x2, y1, light);
    FillRect(s, x1, y1, x1, y2, light);
    FillRect(s, x1 + 1, y2, x2, y2, dark);
    FillRect(s, x2, y1 + 1, x2, y2, dark);
}

void DrawBitmap(Surface& s, int x, int y, const Bitmap& bitmap, uint8_t colour, int size) {
    for (size_t row = 0; row < bitmap.size(); ++row) {
        for (size_t column = 0; column < bitmap[row].size(); ++column) {
            if (bitmap[row][column] == '#') {
                const int px = x + static_cast<int>(column) * size;
                const int py = y + static_cast<int>(row) * size;
                FillRect(s, px, py, px + size - 1, py + size - 1, colour);
            }
        }
    }
}

void DrawText8(Surface& s, int x, int y, const std::string& text, uint8_t colour, int scaleX,
               int scaleY) {
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast keeps characters above 127 from becoming negative indices where char is signed.
        const uint8_t* glyph = kBgiFont8x8[static_cast<uint8_t>(text[i])];
        const int left = x + static_cast<int>(i) * kFontSize * scaleX;
        for (int row = 0; row < kFontSize; ++row) {
            for (int column = 0; column < kFontSize; ++column) {
                // The highest bit is the leftmost pixel; clear bits leave the background as it
                // was.
                if ((glyph[row] >> (kFontSize - 1 - column)) & 1) {
                    FillRect(s, left + column * scaleX, y + row * scaleY,
                             left + (column + 1) * scaleX - 1, y + (row + 1) * scaleY - 1, colour);
                }
            }
        }
    }
}

int Text8Width(const std::string& text, int scaleX) {
    return static_cast<int>(text.size()) * kFontSize * scaleX;
}

// The added 0.5 keeps thresholds between 1/32 and 31/32, so t = 0 gives only low and t = 1 only
// high; t = 0.5 picks high in 8 of 16 cells. Coordinates must not be negative, as they index the
// table.
uint8_t Dither(uint8_t low, uint8_t high, double t, int screenX, int y) {
    const double threshold = (kBayer[y % kBayerSize][screenX % kBayerSize] + 0.5) / kBayerLevels;
    return t > threshold ? high : low;
}
