// Places on the playing screen as the layout gives them, for tests that must compute one.
#pragma once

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
