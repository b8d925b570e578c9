#include <gtest/gtest.h>

#include "display/playfield.h"
#include "support/test_support.h"

TEST(GameFixture, DrawsTheEmptyCellOfEachDisplay) {
    for (DisplayKind kind : {kVga256, kCga, kEga}) {
        GameFixture game(kind);
        DrawCell(3, 5, 2);
        EXPECT_EQ(game.Pixel(CellX(5) + 1, CellY(3) + 1), FixtureBrickColour(kind, 2)) << kind;
    }
}
