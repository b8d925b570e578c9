// Drawing of the window's and the page's own over their copy of the picture (never into the
// game's screen): filled boxes, frames and text in the 8x8 font, in the 320-wide coordinates of
// the game's screens on a picture of 0xAARRGGBB pixels that may be twice as wide.
#pragma once
#include <cstdint>
#include <string_view>

inline constexpr int kCanvasGlyphSize = 8;

struct ArgbCanvas {
    uint32_t* argb;
    int width;
    int height;
    int xScale;

    // The canvas of a picture of the game's screen size: 320 or 640 wide, 200 high.
    static ArgbCanvas Over(uint32_t* argb, int width, int height);

    void Fill(int x, int y, int w, int h, uint32_t colour) const;
    void Frame(int x, int y, int w, int h, uint32_t colour) const;
    // Code page 437 text, its top left corner at (x, y).
    void Text(int x, int y, std::string_view text, uint32_t colour) const;
};

int CanvasTextWidth(std::string_view text);
