/*
 * Turns colour numbers into opaque pixels through a palette table built once per call, leaving one
 * lookup per pixel.
 */
#include "platform/window/screen_pixels.h"

#include <array>
#include <cstddef>

namespace {

constexpr uint32_t kOpaque = 0xFF000000;

}  // namespace

void ScreenToArgb(const ScreenView& view, uint32_t* out) {
    // Without a picture, out keeps its old contents.
    if (view.pixels == nullptr) {
        return;
    }
    std::array<uint32_t, 256> opaque;
    for (size_t i = 0; i < opaque.size(); ++i) {
        // For example, 0x0000AA becomes 0xFF0000AA.
        opaque[i] = kOpaque | view.rgb[i];
    }
    const size_t count = static_cast<size_t>(view.width) * view.height;
    for (size_t i = 0; i < count; ++i) {
        out[i] = opaque[view.pixels[i]];
    }
}
