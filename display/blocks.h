// Image blocks and filled rectangles on the screen of the active set-up: the game's own 256-colour
// routines, or the graphics library's on CGA and EGA. Every image is put with the copy operation.
#pragma once
#include <cstdint>

#include "platform/machine/memory.h"

void PutImageBlock(int16_t x, int16_t y, const MemBlock& block);
void GetImageBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, MemBlock& block);
// Fills a rectangle: in vgaColour with the 256-colour routines, or with the graphics library's
// solid fill in bgiColour, which stays the fill style afterwards.
void FillBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t vgaColour,
               int16_t bgiColour);
