/*
 * Draws boxes, frames and glyphs straight into a pixel array that the caller owns. Each shape goes
 * through Fill, which alone scales x and clips to the picture, so Frame and Text need no bounds
 * checks.
 */
#include "platform/realtime/argb_canvas.h"

#include <algorithm>
#include <cstddef>

#include "platform/machine/bgi.h"

namespace {

constexpr int kNarrowWidth = 320;

}  // namespace

ArgbCanvas ArgbCanvas::Over(uint32_t* argb, int width, int height) {
    // 640 / 320 gives 2 and 320 gives 1; the floor of 1 keeps a narrower picture from scaling
    // every box to nothing.
    return ArgbCanvas{argb, width, height, std::max(1, width / kNarrowWidth)};
}

void ArgbCanvas::Fill(int x, int y, int w, int h, uint32_t colour) const {
    const int x0 = std::max(0, x * xScale);
    const int x1 = std::min(width, (x + w) * xScale);
    for (int row = std::max(0, y); row < std::min(height, y + h); ++row) {
        // The end is never before the start: a box wholly off to one side, say x0 = 330 and x1 =
        // 320, becomes an empty range.
        std::fill(argb + static_cast<size_t>(row) * width + x0,
                  argb + static_cast<size_t>(row) * width + std::max(x0, x1), colour);
    }
}

void ArgbCanvas::Frame(int x, int y, int w, int h, uint32_t colour) const {
    Fill(x, y, w, 1, colour);
    Fill(x, y + h - 1, w, 1, colour);
    Fill(x, y, 1, h, colour);
    Fill(x + w - 1, y, 1, h, colour);
}

void ArgbCanvas::Text(int x, int y, std::string_view text, uint32_t colour) const {
    for (unsigned char c : text) {
        for (int row = 0; row < kCanvasGlyphSize; ++row) {
            const uint8_t bits = kBgiFont8x8[c][row];
            for (int column = 0; column < kCanvasGlyphSize; ++column) {
                if ((bits & (0x80u >> column)) != 0) {
                    Fill(x + column, y + row, 1, 1, colour);
                }
            }
        }
        x += kCanvasGlyphSize;
    }
}

int CanvasTextWidth(std::string_view text) {
    return static_cast<int>(text.size()) * kCanvasGlyphSize;
}
