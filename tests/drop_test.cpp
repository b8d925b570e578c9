// The drop: where a brick comes to rest, the game-ending drop into a full column, the column
// eraser, and the bounce off a troublemaker. Each case builds a column and drops into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "display/playfield.h"
#include "display/vga.h"
#include "game/drop.h"
#include "game/setup.h"
#include "game/state.h"
#include "platform/machine/clock.h"
#include "platform/run/backend.h"
#include "support/test_support.h"

namespace {

struct Cell {
    int16_t row;
    BrickCode code;
};

constexpr int16_t kColumn = 6;
constexpr uint8_t kFixtureWideBackdrop = 90;
constexpr uint8_t kScribble = 7;
constexpr int16_t kBonusFieldY = 156;
constexpr int32_t kHighestRumbleHz = 149;
constexpr int32_t kRisenHz = 1000;
constexpr uint32_t kRumbleMs = 90;

class Drop : public ::testing::Test {
  protected:
    Drop() : game(kVga256) {
        StartGame();
        speaker.calls.clear();
    }

    // Fills the column, shows it, and sets the values a game would have reached with it.
    void BuildColumn(const std::vector<Cell>& cells) {
        for (const Cell& cell : cells) {
            board.at(cell.row, kColumn) = cell.code;
            DrawCell(cell.row, kColumn, cell.code);
            const int16_t value = static_cast<int16_t>((15 - cell.row) * cell.code);
            rowValues[cell.row] = static_cast<int16_t>(rowValues[cell.row] + value);
            rowTotal += value;
            topRow = std::min(topRow, cell.row);
        }
        score = bonus + rowTotal;
    }

    void DropBrickCode(BrickCode code) {
        carrierCode = code;
        fallColumn = kColumn;
        fallRow = 0;
        startMs = GameClockMs();
        DropBrick();
    }

    uint8_t CellColour(int16_t row) const { return game.Pixel(CellX(kColumn) + 2, CellY(row) + 2); }

    GameFixture game;
    SpeakerListener speaker;
    uint32_t startMs = 0;
};

std::vector<Cell> Column(int16_t fromRow, BrickCode code) {
    std::vector<Cell> cells;
    for (int16_t row = fromRow; row <= kBottomRow; ++row) {
        cells.push_back({row, code});
    }
    return cells;
}

const uint8_t kEmptyColour = FixtureBrickColour(kVga256, kEmptyCell);

TEST_F(Drop, IntoAnEmptyColumnFallsToTheBottom) {
    DropBrickCode(3);
    EXPECT_EQ(board.at(kBottomRow, kColumn), 3);
    EXPECT_EQ(fallRow, kBottomRow);
    EXPECT_EQ(topRow, kBottomRow);
    EXPECT_EQ(CellColour(kBottomRow), FixtureBrickColour(kVga256, 3));
    for (int16_t row = 0; row < kBottomRow; ++row) {
        EXPECT_EQ(CellColour(row), kEmptyColour) << row;
    }
}

TEST_F(Drop, OntoABrickInRowTwoLandsInRowOneWithoutPixelSteps) {
    BuildColumn(Column(2, 1));
    DropBrickCode(4);
    EXPECT_EQ(board.at(kTopWellRow, kColumn), 4);
    EXPECT_EQ(topRow, kTopWellRow);
    EXPECT_EQ(CellColour(kTopWellRow), FixtureBrickColour(kVga256, 4));
    EXPECT_EQ(CellColour(0), kEmptyColour);
    EXPECT_EQ(rowValues[kTopWellRow], 14 * 4);
}

class DropIntoAFullColumn : public Drop, public ::testing::WithParamInterface<BrickCode> {};

TEST_P(DropIntoAFullColumn, EndsTheGameAndChangesNothingInTheWell) {
    BuildColumn(Column(1, 2));
    const int32_t scoreBefore = score;
    DropBrickCode(GetParam());
    EXPECT_TRUE(gameOverFlag);
    for (int16_t row = kTopWellRow; row <= kBottomRow; ++row) {
        EXPECT_EQ(board.at(row, kColumn), 2) << row;
    }
    EXPECT_EQ(score, scoreBefore);
    EXPECT_EQ(bonus, 0);
    EXPECT_EQ(CellColour(kTopWellRow), FixtureBrickColour(kVga256, 2));
    EXPECT_EQ(GameClockMs() - startMs, kRumbleMs) << "only the landing sound plays";
}

INSTANTIATE_TEST_SUITE_P(Codes, DropIntoAFullColumn, ::testing::Values(1, 6, kTroublemaker));

struct EraserCase {
    const char* name;
    std::vector<Cell> column;
};

class ColumnEraser : public Drop, public ::testing::WithParamInterface<EraserCase> {};

TEST_P(ColumnEraser, WipesItsColumnAndBanksEveryValue) {
    troublemakerOn = 1;
    BuildColumn(GetParam().column);
    int32_t banked = 0;
    for (const Cell& cell : GetParam().column) {
        banked += (15 - cell.row) * cell.code;
    }
    const int32_t scoreBefore = score;
    VgaPutPixel(1, kBonusFieldY + 1, kScribble);
    DropBrickCode(kColumnEraser);
    EXPECT_FALSE(gameOverFlag);
    for (int16_t row = kTopWellRow; row <= kBottomRow; ++row) {
        EXPECT_EQ(board.at(row, kColumn), kEmptyCell) << row;
        EXPECT_EQ(CellColour(row), kEmptyColour) << row;
        EXPECT_EQ(rowValues[row], 0) << row;
    }
    EXPECT_EQ(bonus, banked);
    EXPECT_EQ(rowTotal, 0);
    EXPECT_EQ(score, scoreBefore);
    EXPECT_EQ(game.Pixel(1, kBonusFieldY + 1), kFixtureWideBackdrop) << "bonus field redrawn";
}

std::vector<Cell> MixedFullColumn() {
    std::vector<Cell> cells;
    for (int16_t row = kTopWellRow; row <= kBottomRow; ++row) {
        cells.push_back({row, static_cast<BrickCode>(row % 7 + 1)});
    }
    return cells;
}

INSTANTIATE_TEST_SUITE_P(Columns, ColumnEraser,
                         ::testing::Values(EraserCase{"FullToRowOne", MixedFullColumn()},
                                           EraserCase{"LowerHalf", Column(8, 5)},
                                           EraserCase{"TroublemakerOnTop",
                                                      {{9, kTroublemaker}, {10, 3}}},
                                           EraserCase{"Empty", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BounceCase {
    const char* name;
    BrickCode code;
    std::vector<Cell> column;
    int16_t stopRow;
    bool switchOn;
    bool bounces;
};

class Bounce : public Drop, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(Bounce, OnlyOrdinaryBricksStoppingOnATroublemakerWhileTheSwitchIsOn) {
    const BounceCase& c = GetParam();
    troublemakerOn = c.switchOn;
    BuildColumn(c.column);
    const Board boardBefore = board;
    const int32_t scoreBefore = score;
    const int32_t totalBefore = rowTotal;
    const int16_t topBefore = topRow;
    DropBrickCode(c.code);
    EXPECT_EQ(fallRow, c.stopRow);
    if (c.bounces) {
        EXPECT_TRUE(std::equal(std::begin(board.cells), std::end(board.cells),
                               std::begin(boardBefore.cells)));
        EXPECT_EQ(score, scoreBefore);
        EXPECT_EQ(bonus, 0);
        EXPECT_EQ(rowTotal, totalBefore);
        EXPECT_EQ(topRow, topBefore);
        EXPECT_EQ(CellColour(c.stopRow), kEmptyColour);
        EXPECT_EQ(CellColour(0), kEmptyColour);
        ASSERT_FALSE(speaker.Tones().empty());
        EXPECT_EQ(speaker.Tones().back(), kRisenHz) << "no landing sound after the rise";
    } else {
        EXPECT_EQ(board.at(c.stopRow, kColumn), c.code);
        EXPECT_EQ(CellColour(c.stopRow), FixtureBrickColour(kVga256, c.code));
        EXPECT_GT(score, scoreBefore);
        EXPECT_LE(speaker.Tones().back(), kHighestRumbleHz);
    }
    EXPECT_FALSE(gameOverFlag);
}

std::vector<Cell> TroublemakerIn(int16_t row) {
    std::vector<Cell> cells = Column(row, 1);
    cells.front().code = kTroublemaker;
    return cells;
}

INSTANTIATE_TEST_SUITE_P(
    Troublemaker, Bounce,
    ::testing::Values(
        BounceCase{"OneOnTheBottomRow", 1, TroublemakerIn(14), 13, true, true},
        BounceCase{"SixInRowTwo", 6, TroublemakerIn(3), 2, true, true},
        BounceCase{"FourInTheMiddle", 4, TroublemakerIn(9), 8, true, true},
        BounceCase{"SwitchOff", 4, TroublemakerIn(9), 8, false, false},
        BounceCase{"RowOneNeverBounces", 3, TroublemakerIn(2), 1, true, false},
        BounceCase{"TroublemakerOnTroublemaker", kTroublemaker, TroublemakerIn(9), 8, true, false},
        BounceCase{"TroublemakerFurtherDown", 2, {{9, 3}, {10, kTroublemaker}}, 8, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
