// The visible screen as a window shows it: each colour number through the palette in force
// to an opaque 0xAARRGGBB pixel, blown up by whole pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/machine/video.h"

struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    std::vector<uint32_t> screen;  // the screen's own size, before the pixels are repeated
};

// Each screen pixel becomes a block of scaleX by scaleY window pixels.
void ConvertToWindow(const ScreenView& view, int scaleX, int scaleY, WindowPixels& out);

// The whole-pixel factors that cover a window of the given size, as the window does before
// its final smooth step.
int CoveringScale(int windowSize, int screenSize);
