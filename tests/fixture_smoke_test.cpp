/*
 * Draws brick 2 at row 3, column 5 on each display and checks a pixel just inside the cell's
 * corner.
 */
#include <gtest/gtest.h>

#include "display/playfield.h"
#include "support/layout.h"
#include "support/test_support.h"

TEST(GameFixture, DrawsTheEmptyCellOfEachDisplay) {
    for (DisplayKind kind : {kVga256, kCga, kEga}) {
        GameFixture game(kind);
        DrawCell(3, 5, 2);
        EXPECT_EQ(game.Pixel(WellCellX(kind, 5) + 1, WellCellY(3) + 1), FixtureBrickColour(kind, 2))
            << kind;
    }
}
