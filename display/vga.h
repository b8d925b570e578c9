// The game's own drawing routines for the 256-colour set-up, over the mode-13h frame buffer.
#pragma once
#include <cstdint>

#include "platform/machine/memory.h"

inline constexpr int16_t kVgaMode13 = 0x13;
inline constexpr int16_t kVgaScreenWidth = 320;
inline constexpr int16_t kVgaScreenHeight = 200;
inline constexpr int16_t kVgaMaxX = kVgaScreenWidth - 1;
inline constexpr int16_t kVgaMaxY = kVgaScreenHeight - 1;
// Bytes in front of the pixels of a VgaImageBlock: the width and the height less one.
inline constexpr uint32_t kVgaBlockHeaderBytes = 4;

// The screen the routines draw on, one byte a pixel, 320 bytes a row; null until VgaUseScreen.
extern uint8_t* frameBuffer;

void VgaSetMode(int16_t mode);
void VgaUseScreen();
void VgaPutPixel(int16_t x, int16_t y, uint8_t colour);
uint16_t VgaGetPixel(int16_t x, int16_t y);
uint16_t VgaImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void VgaGetImage(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, MemBlock& block);
void VgaPutImage(uint16_t x, uint16_t y, const MemBlock& block);
void VgaBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void VgaLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void VgaRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void VgaSetDacBlock(int16_t first, int16_t count, const uint8_t* table);
