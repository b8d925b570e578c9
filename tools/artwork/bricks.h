// The brick images and number backdrops, painted at a given place of a surface.
#pragma once
#include "tools/artwork/looks.h"
#include "tools/artwork/surface.h"

// Layout pixels of a cell and of the two backdrops, borders included.
inline constexpr int kCellWidth = 13;
inline constexpr int kCellHeight = 12;
inline constexpr int kWideBackdropWidth = 49;
inline constexpr int kNarrowBackdropWidth = 33;
inline constexpr int kBrickImages = 10;
inline constexpr int kEmptySlotImage = 9;

// Brick image k (0 empty cell, 1..6 ordinary, 7 troublemaker, 8 eraser, 9 empty stack slot).
void PaintBrick(Surface& s, const Look& look, int x, int y, int k);
void PaintBackdrop(Surface& s, const Look& look, int x, int y, int width);
