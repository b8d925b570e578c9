#include "window_pixels.h"

#include <algorithm>

namespace {

constexpr uint32_t kOpaque = 0xFF000000;

}  // namespace

int CoveringScale(int windowSize, int screenSize) {
    return std::max(1, (windowSize + screenSize - 1) / screenSize);
}

// One window row is built per screen row; the repeated rows are copies of it.
void ConvertToWindow(const ScreenView& view, int scaleX, int scaleY, WindowPixels& out) {
    out.width = view.width * scaleX;
    out.height = view.height * scaleY;
    out.argb.resize(static_cast<size_t>(out.width) * out.height);
    if (view.pixels == nullptr) {
        return;
    }
    std::array<uint32_t, 256> opaque;
    for (size_t i = 0; i < opaque.size(); ++i) {
        opaque[i] = kOpaque | view.rgb[i];
    }
    uint32_t* row = out.argb.data();
    for (int y = 0; y < view.height; ++y) {
        const uint8_t* in = view.pixels + static_cast<size_t>(y) * view.width;
        if (scaleX == 1) {
            std::transform(in, in + view.width, row, [&](uint8_t c) { return opaque[c]; });
        } else {
            uint32_t* o = row;
            for (int x = 0; x < view.width; ++x) {
                o = std::fill_n(o, scaleX, opaque[in[x]]);
            }
        }
        for (int copy = 1; copy < scaleY; ++copy) {
            std::copy_n(row, out.width, row + static_cast<size_t>(copy) * out.width);
        }
        row += static_cast<size_t>(out.width) * scaleY;
    }
}
