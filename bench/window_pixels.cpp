#include "window_pixels.h"

#include <algorithm>

#include "platform/window/screen_pixels.h"

int CoveringScale(int windowSize, int screenSize) {
    return std::max(1, (windowSize + screenSize - 1) / screenSize);
}

// The window's palette lookup, then each pixel repeated: one window row is built per screen
// row, and the repeated rows are copies of it.
void ConvertToWindow(const ScreenView& view, int scaleX, int scaleY, WindowPixels& out) {
    out.width = view.width * scaleX;
    out.height = view.height * scaleY;
    out.argb.resize(static_cast<size_t>(out.width) * out.height);
    if (view.pixels == nullptr) {
        return;
    }
    out.screen.resize(static_cast<size_t>(view.width) * view.height);
    ScreenToArgb(view, out.screen.data());
    uint32_t* row = out.argb.data();
    for (int y = 0; y < view.height; ++y) {
        const uint32_t* in = out.screen.data() + static_cast<size_t>(y) * view.width;
        uint32_t* o = row;
        for (int x = 0; x < view.width; ++x) {
            o = std::fill_n(o, scaleX, in[x]);
        }
        for (int copy = 1; copy < scaleY; ++copy) {
            std::copy_n(row, out.width, row + static_cast<size_t>(copy) * out.width);
        }
        row += static_cast<size_t>(out.width) * scaleY;
    }
}
