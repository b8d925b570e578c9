// Places on the playing screen as the layout gives them, for tests that must compute one.
#pragma once
#include <cstdint>

#include "display/display_profile.h"

// The top-left pixel of the well's cell in row 0..14 (0 the carrier's row) and column 0..15:
// x = 110 s + 13 s column + 1 and y = 12 row, where s is 2 on EGA and 1 otherwise.
inline int WellCellX(DisplayKind kind, int column) {
    const int s = kind == kEga ? 2 : 1;
    return 110 * s + 13 * s * column + 1;
}

inline int WellCellY(int row) {
    return 12 * row;
}

// The number fields of the side panel, x in 320-pixel coordinates (times s on EGA), each 12
// high: the counters of the kinds at x 16, 33 wide, in rows of 12; the row values at x 55 in
// the rows of the well and their total at x 55, y 184; the brick total, the bonus and the score
// at x 0. All but the counters are 49 wide.
inline constexpr int16_t kCounterX = 16;
inline constexpr int16_t kCounterWidth = 33;
inline constexpr int16_t kRowValueX = 55;
inline constexpr int16_t kFieldWidth = 49;
inline constexpr int16_t kBrickTotalY = 132;
inline constexpr int16_t kBonusFieldY = 156;
inline constexpr int16_t kScoreFieldY = 184;

// The stack's slots 1..3 on the carrier's row: slot n at x 38 + 17 n.
inline constexpr int16_t kStackSlotX0 = 38;
inline constexpr int16_t kStackSlotPitch = 17;
