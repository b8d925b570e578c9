// The display set-up of the run (256-colour, CGA or EGA) and its constants.
#pragma once
#include <cstdint>

using DisplayKind = int16_t;
inline constexpr DisplayKind kVga256 = 0;
inline constexpr DisplayKind kCga = 1;
inline constexpr DisplayKind kEga = 3;

using ScaleFactor = int16_t;

struct DisplayProfile {
    ScaleFactor scale;
    int16_t textColor;
    int16_t lineColor;
    int16_t numberColor;
    uint16_t brickImageSize;
    uint16_t fallFrameSize;
    uint16_t wideBackdropSize;
    uint16_t narrowBackdropSize;
    uint16_t popupImageSize;
    uint32_t screenImageSize;
    int16_t popupX;
    int16_t popupY;
};

inline constexpr int kCgaModeCount = 4;
extern const int16_t cgaModes[kCgaModeCount];

extern DisplayKind displayKind;
extern int16_t graphMode;
extern char displayLetter;
extern DisplayProfile profile;

// Chooses the display from the first game parameter or by detection and switches to it, a
// CGA in the mode of cgaModes[cgaPalette]; ends the program when nothing usable is found.
void SelectDisplay(int16_t cgaPalette);
void InitVgaDisplay();
void InitBgiDisplay(DisplayKind kind, int16_t cgaPalette);
