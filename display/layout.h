// The playing screen's layout, in the coordinates of a 320-pixel-wide screen: every x is
// multiplied by the display's scale (2 on EGA, 1 otherwise); y never is. Image rectangles are
// given by their far corner from the near one, as get-image takes them.
#pragma once
#include <cstdint>

// The well: cells 13 pixels apart from x 111 on, rows 12 pixels apart from the carrier's row
// at y 0. A cell's image spans (0, 0)-(12, 11), so the cells of the well touch.
inline constexpr int16_t kWellLeft = 110;
inline constexpr int16_t kCellPitch = 13;
inline constexpr int16_t kRowPitch = 12;
inline constexpr int16_t kCellRight = 12;
inline constexpr int16_t kCellBottom = 11;
// A fall frame spans (0, 0)-(12, 12): a cell with a pixel row of the well above or below it.
inline constexpr int16_t kFrameBottom = 12;
// The side panel's number fields.
inline constexpr int16_t kWideBackdropRight = 48;
inline constexpr int16_t kNarrowBackdropRight = 32;

// The frame: a line left of the well (with the side panel up to it), one along its foot,
// and below that the strip of the name and credit line.
inline constexpr int16_t kFrameLeft = 109;
inline constexpr int16_t kPanelRight = 108;
inline constexpr int16_t kFrameBottomY = 181;
inline constexpr int16_t kStripTopY = 182;

// The top-left pixel of a cell of the well (row 0 is the carrier's row) at the display's scale.
constexpr int16_t CellX(int16_t column, int16_t scale) {
    return kWellLeft * scale + kCellPitch * scale * column + 1;
}
constexpr int16_t CellY(int16_t row) {
    return kRowPitch * row;
}
