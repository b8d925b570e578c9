// Our graphics library for the CGA and EGA set-ups: the operations, constants and image
// blocks the game draws with, over the emulated CGA and EGA video memory.
#pragma once
#include <cstdint>
#include <string>

#include "platform/machine/memory.h"

// Driver codes, as DetectGraph reports them.
inline constexpr int16_t kDetect = 0;
inline constexpr int16_t kCgaDriver = 1;
inline constexpr int16_t kEgaDriver = 3;
inline constexpr int16_t kVgaDriver = 9;
inline constexpr int16_t kGrNotDetected = -2;

// Modes.
inline constexpr int16_t kCgaC0 = 0;
inline constexpr int16_t kEgaLo = 0;

// Put operations, fill patterns, line styles and widths, text justification.
inline constexpr int16_t NormalPut = 0;
inline constexpr int16_t EmptyFill = 0;
inline constexpr int16_t SolidFill = 1;
inline constexpr int16_t UserFill = 12;
inline constexpr int16_t SolidLn = 0;
inline constexpr int16_t NormWidth = 1;
inline constexpr int16_t ThickWidth = 3;
inline constexpr int16_t LeftText = 0;
inline constexpr int16_t CenterText = 1;
inline constexpr int16_t RightText = 2;
inline constexpr int16_t BottomText = 0;
inline constexpr int16_t TopText = 2;
inline constexpr int16_t DefaultFont = 0;
inline constexpr int16_t HorizDir = 0;

// Bytes in front of the pixel rows of an image block (width-1, height-1) and behind them.
inline constexpr uint32_t kImageHeaderBytes = 4;
inline constexpr uint32_t kImageTrailerBytes = 2;

// Registers a driver linked into the program; a negative result is an error.
int16_t RegisterBGIdriver(int16_t driver);
// Reports the adapter (the --detect option) and its best mode.
void DetectGraph(int16_t& driver, int16_t& mode);
void InitGraph(int16_t& driver, int16_t& mode, const std::string& driverPath);
// Switches mode within the driver: clears the screen and resets colour, fill, line and text state.
void SetGraphMode(int16_t mode);
// Back to the text mode that was active before InitGraph; nothing when graphics never started.
void RestoreCrtMode();
void ClearDevice();
void SetBkColor(int16_t colour);
void SetColor(int16_t colour);
int16_t GetColor();
void SetFillStyle(int16_t pattern, int16_t colour);
void SetFillPattern(const uint8_t pattern[8], int16_t colour);
void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void SetLineStyle(int16_t style, uint16_t pattern, int16_t thickness);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void SetTextStyle(int16_t font, int16_t direction, int16_t size);
void SetUserCharSize(int16_t multX, int16_t divX, int16_t multY, int16_t divY);
void SetTextJustify(int16_t horizontal, int16_t vertical);
void OutTextXY(int16_t x, int16_t y, const std::string& text);
// Bytes of the image block of a rectangle: 6 + height * F * ceil(width / 8),
// F = 2 on CGA (2 bits a pixel) and 4 on EGA (four bit planes).
uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Copies a rectangle into a block; refused (nothing written) when the block is too small.
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, MemBlock& block);
// Puts a block with its top-left pixel at (x, y), clipped to the screen; refused when the
// header words describe more bytes than the block holds.
void PutImage(int16_t x, int16_t y, const MemBlock& block, int16_t op);
int16_t GetMaxX();
int16_t GetMaxY();
void SetActivePage(int16_t page);
void SetVisualPage(int16_t page);

// The 8x8 glyphs of the library's default font, one byte a row, leftmost pixel in the high bit.
extern const uint8_t kBgiFont8x8[256][8];

void ResetBgi();
