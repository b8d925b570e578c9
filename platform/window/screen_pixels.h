// The visible screen as 32-bit pixels: each colour number through the palette in force.
#pragma once
#include <cstdint>

#include "platform/machine/video.h"

// Writes view.width * view.height opaque 0xAARRGGBB pixels, row by row.
void ScreenToArgb(const ScreenView& view, uint32_t* out);
