// The program's icon: a gold brick under the title's night sky, painted as a pixel picture on
// a grid of 16 x 16 and enlarged by whole pixels, so every size stays sharp.
#pragma once
#include <cstdint>
#include <vector>

inline constexpr int kIconGrid = 16;
// The sizes the desktop asks for; the last is the large picture for software centres.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256, 512};

// The page's icons, for phones and the browser's list of apps.
inline constexpr int kWebIconSizes[] = {192, 512};
// The maskable icon, which a phone cuts to its own shape, is laid out on a finer grid.
inline constexpr int kMaskableIconGrid = 32;
inline constexpr int kMaskableIconSize = 512;

// size x size pixels, red, green, blue and alpha, row after row; size a multiple of kIconGrid.
std::vector<uint8_t> PaintIcon(int size);
// The same picture over the whole square, the brick in the middle; size a multiple of
// kMaskableIconGrid.
std::vector<uint8_t> PaintMaskableIcon(int size);
