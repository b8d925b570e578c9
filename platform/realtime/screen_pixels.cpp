/*
 * Turns a palette-indexed screen into 32-bit pixels or bytes, and keeps an owned copy of such a
 * screen. The two screen converters build a 256-entry table from the palette first and then look
 * each pixel up in it. ScreenFrame stores pixels in a vector, where empty stands for a null
 * pointer: Shows compares that copy with a view, CopyFrom replaces it and View lends it out.
 */
#include "platform/realtime/screen_pixels.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace {

constexpr uint32_t kOpaque = 0xFF000000;

}  // namespace

void ScreenToArgb(const ScreenView& view, uint32_t* out) {
    if (view.pixels == nullptr) {
        return;
    }
    // Every entry is filled whatever paletteSize says, so no pixel value can index an unset one.
    std::array<uint32_t, 256> opaque;
    for (size_t i = 0; i < opaque.size(); ++i) {
        opaque[i] = kOpaque | view.rgb[i];
    }
    const size_t count = static_cast<size_t>(view.width) * view.height;
    for (size_t i = 0; i < count; ++i) {
        out[i] = opaque[view.pixels[i]];
    }
}

void ScreenToRgbaBytes(const ScreenView& view, uint8_t* out) {
    if (view.pixels == nullptr) {
        return;
    }
    std::array<std::array<uint8_t, 4>, 256> bytes;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint32_t rgb = view.rgb[i];
        // Shifting makes the byte order independent of the machine's: 0xAA5500 is stored as AA 55
        // 00 FF.
        bytes[i] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                    static_cast<uint8_t>(rgb), 0xFF};
    }
    const size_t count = static_cast<size_t>(view.width) * view.height;
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(out + 4 * i, bytes[view.pixels[i]].data(), 4);
    }
}

void ArgbToRgbaBytes(const uint32_t* argb, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t pixel = argb[i];
        out[4 * i] = static_cast<uint8_t>(pixel >> 16);
        out[4 * i + 1] = static_cast<uint8_t>(pixel >> 8);
        out[4 * i + 2] = static_cast<uint8_t>(pixel);
        // Alpha comes from the pixel here, where ScreenToRgbaBytes sets it to FF.
        out[4 * i + 3] = static_cast<uint8_t>(pixel >> 24);
    }
}

bool ScreenFrame::Shows(const ScreenView& view) const {
    if (view.mode != mode || view.width != width || view.height != height) {
        return false;
    }
    if (view.pixels == nullptr) {
        return pixels.empty();
    }
    // The size test comes first so that memcmp stays inside the copy. Only the first paletteSize
    // colours count: a change beyond them is no difference.
    return pixels.size() == static_cast<size_t>(width) * height &&
           std::memcmp(view.pixels, pixels.data(), pixels.size()) == 0 &&
           view.paletteSize == paletteSize &&
           std::equal(rgb.begin(), rgb.begin() + paletteSize, view.rgb.begin());
}

void ScreenFrame::CopyFrom(const ScreenView& view) {
    mode = view.mode;
    width = view.width;
    height = view.height;
    paletteSize = view.paletteSize;
    rgb = view.rgb;
    if (view.pixels == nullptr) {
        pixels.clear();
    } else {
        // The view must not be one lent by this same frame, as assign may not read from the vector
        // it fills.
        pixels.assign(view.pixels, view.pixels + static_cast<size_t>(width) * height);
    }
}

ScreenView ScreenFrame::View() const {
    ScreenView view;
    view.mode = mode;
    view.width = width;
    view.height = height;
    // The view borrows the vector's memory, so it is valid only until pixels changes or the frame
    // is gone.
    view.pixels = pixels.empty() ? nullptr : pixels.data();
    view.paletteSize = paletteSize;
    view.rgb = rgb;
    return view;
}
