// The visible screen as 32-bit pixels: each colour number through the palette in force.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/machine/video.h"

// A copy of the visible screen, as handed from the game to the window or the page.
struct ScreenFrame {
    VideoMode mode = VideoMode::Text;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    int paletteSize = 0;
    std::array<uint32_t, 256> rgb = {};

    bool Shows(const ScreenView& view) const;
    void CopyFrom(const ScreenView& view);
    ScreenView View() const;
};

// Writes view.width * view.height opaque 0xAARRGGBB pixels, row by row.
void ScreenToArgb(const ScreenView& view, uint32_t* out);
// Writes view.width * view.height pixels as the bytes red, green, blue, alpha: a canvas's order.
void ScreenToRgbaBytes(const ScreenView& view, uint8_t* out);
// The same of count 0xAARRGGBB pixels.
void ArgbToRgbaBytes(const uint32_t* argb, size_t count, uint8_t* out);
