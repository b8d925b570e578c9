// The points of play: neighbour bonuses, row values, the eraser's banking, full rows and their
// collapse, the payout of the 500th brick. Situations are built on the board and the brick is
// dropped as the game drops it, so each case runs the whole landing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/state.h"
#include "display/playfield.h"
#include "display/vga.h"
#include "game/drop.h"
#include "game/scoring.h"
#include "game/setup.h"
#include "platform/run/backend.h"
#include "support/layout.h"
#include "support/test_support.h"

namespace {

// Row comes before column, and both have the same type, so swapped numbers in a brace list compile
// without complaint.
struct Cell {
    int16_t row;
    int16_t column;
    BrickCode code;
};

// Puts bricks on the board and sets the row values, the total, the score and the top row
// to what they are in a game that reached this board with the bonus it has now.
void SetBoard(const std::vector<Cell>& cells) {
    // Cells are only added, never cleared, so the board must be empty beforehand, as after
    // StartGame; otherwise old bricks count in the sums below.
    for (const Cell& cell : cells) {
        board.at(cell.row, cell.column) = cell.code;
    }
    rowTotal = 0;
    // An empty well also ends with the bottom row as its top row.
    topRow = kBottomRow;
    for (int16_t row = kTopWellRow; row <= kBottomRow; ++row) {
        int sum = 0;
        for (int16_t column = 0; column < kColumns; ++column) {
            sum += board.at(row, column);
        }
        rowValues[row] = static_cast<int16_t>(RowValueRule(row, sum));
        rowTotal += rowValues[row];
        // Rows are visited from the top down, so the first one holding a brick sets topRow and
        // later, lower ones fail the comparison.
        if (sum > 0 && row < topRow) {
            topRow = row;
        }
    }
    // The score is always the bonus plus the standing row values. The bonus is kept as it was, so
    // a test that wants a certain one sets it first.
    score = bonus + rowTotal;
}

// DropBrick takes its brick from these globals rather than from arguments. The landing is complete
// when it returns, so results can be checked at once.
void Drop(int16_t column, BrickCode code) {
    carrierCode = code;
    fallColumn = column;
    fallRow = 0;
    DropBrick();
}

// A pile from fromRow down to the bottom, to choose where a brick lands: with fromRow 12, rows 12
// to 14 are filled and a brick dropped there stops in row 11.
std::vector<Cell> FilledColumn(int16_t column, int16_t fromRow, BrickCode code) {
    std::vector<Cell> cells;
    for (int16_t row = fromRow; row <= kBottomRow; ++row) {
        cells.push_back({row, column, code});
    }
    return cells;
}

std::vector<Cell> Join(std::vector<Cell> a, const std::vector<Cell>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Scoring : public ::testing::Test {
  protected:
    // The fixture member is constructed before this body runs, so StartGame already finds it set
    // up.
    Scoring() : game(kVga256) { StartGame(); }
    GameFixture game;
};

// landingRow has to match the pile in board: a column filled from row 12 with one more brick in
// row 11 gives 10.
struct NeighbourCase {
    const char* name;
    std::vector<Cell> board;
    int16_t column;
    BrickCode code;
    int16_t landingRow;
    int32_t bonusGain;
};

class NeighbourBonus : public ::testing::TestWithParam<NeighbourCase> {};

// Cells that a flat board index would reach if a side check were missing: one column past
// the edge wraps round into the neighbouring row.
const std::vector<NeighbourCase> kNeighbourCases = {
    {"KindFourOnFourBelowAndBelowLeft", Join({{11, 5, 4}, {11, 4, 4}}, FilledColumn(5, 12, 1)), 5,
     4, 10, 6},
    {"NoNeighbourOfItsKind", {}, 5, 3, 14, 0},
    {"OtherKindsPayNothing",
     Join({{11, 6, 3}, {11, 7, 3}, {11, 8, 3}, {10, 6, 3}, {10, 8, 3}, {9, 6, 3}, {9, 8, 3}},
          FilledColumn(7, 12, 1)),
     7, 4, 10, 0},
    {"EverySideOfItsKind",
     Join({{11, 6, 5}, {11, 7, 5}, {11, 8, 5}, {10, 6, 5}, {10, 8, 5}, {9, 6, 5}, {9, 8, 5}},
          FilledColumn(7, 12, 1)),
     7, 5, 10, 17},
    {"ColumnZeroLooksNoFurtherLeft",
     Join({{9, 15, 2}, {8, 15, 2}, {10, 15, 2}}, FilledColumn(0, 11, 1)), 0, 2, 10, 0},
    {"ColumnFifteenLooksNoFurtherRight",
     Join({{11, 0, 2}, {10, 0, 2}, {12, 0, 2}}, FilledColumn(15, 11, 1)), 15, 2, 10, 0},
    {"ColumnZeroCountsItsRightSide",
     Join({{10, 1, 2}, {9, 1, 2}, {11, 1, 2}, {11, 0, 2}}, FilledColumn(0, 12, 1)), 0, 2, 10, 8},
    {"BottomRowCountsSidesAndAbove", {{14, 4, 3}, {14, 6, 3}, {13, 4, 3}, {13, 6, 3}}, 5, 3, 14, 8},
};

// Differences are compared because the boards start with values of their own. With all seven
// neighbours of kind five, the bonus grows by 17 and row 10 by 5 * 5 = 25, so the score grows by
// 42. No case may complete a row, as a collapse would change the row values too.
TEST_P(NeighbourBonus, PaysForSameKindNeighboursAndAddsTheRowValue) {
    const NeighbourCase& c = GetParam();
    GameFixture game(kVga256);
    StartGame();
    SetBoard(c.board);
    const int32_t bonusBefore = bonus;
    const int32_t scoreBefore = score;
    const int32_t totalBefore = rowTotal;
    const int16_t rowBefore = rowValues[c.landingRow];
    Drop(c.column, c.code);
    const int32_t value = RowValueRule(c.landingRow, c.code);
    ASSERT_EQ(board.at(c.landingRow, c.column), c.code);
    EXPECT_EQ(bonus - bonusBefore, c.bonusGain);
    EXPECT_EQ(rowValues[c.landingRow] - rowBefore, value);
    EXPECT_EQ(rowTotal - totalBefore, value);
    EXPECT_EQ(score - scoreBefore, c.bonusGain + value);
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Landing, NeighbourBonus, ::testing::ValuesIn(kNeighbourCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The two fours below pay 6, and a four in row 10 is worth 5 * 4 = 20, which makes the 26 points.
TEST_F(Scoring, WorkedCaseOfAKindFourBrickInRowTen) {
    SetBoard(Join({{11, 5, 4}, {11, 4, 4}}, FilledColumn(5, 12, 1)));
    const int32_t scoreBefore = score;
    const int32_t totalBefore = rowTotal;
    Drop(5, 4);
    EXPECT_EQ(bonus, 6);
    EXPECT_EQ(rowValues[10], 20);
    EXPECT_EQ(rowTotal, totalBefore + 20);
    EXPECT_EQ(score, scoreBefore + 26);
}

// The scribbled pixels vanish only if both fields are painted again, even though the bonus stays
// 0.
TEST_F(Scoring, ALandingWithoutNeighbourStillRedrawsBonusAndScore) {
    VgaPutPixel(1, kBonusFieldY + 1, kScribble);
    VgaPutPixel(1, kScoreFieldY + 1, kScribble);
    Drop(5, 3);
    EXPECT_EQ(bonus, 0);
    EXPECT_EQ(game.Pixel(1, kBonusFieldY + 1), FixtureWideBackdrop(kVga256));
    EXPECT_EQ(game.Pixel(1, kScoreFieldY + 1), FixtureWideBackdrop(kVga256));
}

// 499 is the counter-check without payout. At 500 the bonus gets 1000, not 1003, so the payout
// must be taken before the brick's own 3 points enter the row total; the score ends at 2003.
TEST_F(Scoring, TheFiveHundredthBrickPaysTheRowTotalBeforeItsOwnValue) {
    for (int16_t total : {499, 500}) {
        StartGame();
        rowValues[5] = 1000;
        rowTotal = 1000;
        score = 1000;
        brickTotal = total;
        Drop(5, 3);
        const int32_t payout = total == kBricksPerGame ? 1000 : 0;
        EXPECT_EQ(bonus, payout) << total;
        EXPECT_EQ(score, 1000 + payout + 3) << total;
        EXPECT_EQ(rowTotal, 1003) << total;
    }
}

// Row 3 counts 12 per point, so it starts at 12 * (5 + 2) = 84. Erasing the five moves 60 from the
// row total to the bonus and leaves 24; the score stays, as points only change place. The column
// comes from fallColumn, and the brick must still be on the board.
TEST_F(Scoring, TheEraserBanksAKindFiveBrickOfRowThree) {
    SetBoard({{3, 4, 5}, {3, 9, 2}});
    fallColumn = 4;
    const int32_t scoreBefore = score;
    const int32_t totalBefore = rowTotal;
    BankErasedBrick(3);
    EXPECT_EQ(bonus, 60);
    EXPECT_EQ(rowValues[3], 12 * 2);
    EXPECT_EQ(rowTotal, totalBefore - 60);
    EXPECT_EQ(score, scoreBefore);
}

// payout is compared only where full is true; in the other cases its 0 is not checked.
struct FullRowCase {
    const char* name;
    std::vector<BrickCode> row;
    bool full;
    int16_t payout;
};

std::vector<BrickCode> RowOf(BrickCode code) {
    return std::vector<BrickCode>(kColumns, code);
}

// Codes run 1 to 6 and start over, so column 3 holds a 4 and column 15 also a 4.
std::vector<BrickCode> MixedRow() {
    std::vector<BrickCode> row;
    for (int16_t column = 0; column < kColumns; ++column) {
        row.push_back(static_cast<BrickCode>(column % 6 + 1));
    }
    return row;
}

std::vector<BrickCode> With(std::vector<BrickCode> row, int16_t column, BrickCode code) {
    row[column] = code;
    return row;
}

// A row of one kind pays 225 times the square of its code: 225 * 16 = 3600 for fours, 225 * 36 =
// 8100 for sixes.
const std::vector<FullRowCase> kFullRowCases = {
    {"OneKindOfOnes", RowOf(1), true, 225},
    {"OneKindOfFours", RowOf(4), true, 3600},
    {"OneKindOfSixes", RowOf(6), true, 8100},
    {"MixedKinds", MixedRow(), true, 0},
    {"OneTroublemaker", With(RowOf(6), 11, kTroublemaker), false, 0},
    {"AllTroublemakers", RowOf(kTroublemaker), false, 0},
    {"OneGapAtTheLeftEdge", With(RowOf(3), 0, kEmptyCell), false, 0},
    {"OneGapAtTheRightEdge", With(MixedRow(), 15, kEmptyCell), false, 0},
};

class FullRow : public ::testing::TestWithParam<FullRowCase> {};

TEST_P(FullRow, IsFullWithoutGapOrTroublemakerAndPaysForOneKind) {
    const FullRowCase& c = GetParam();
    for (int16_t column = 0; column < kColumns; ++column) {
        board.at(kBottomRow, column) = c.row[column];
    }
    EXPECT_EQ(TestFullRow(kBottomRow), c.full);
    if (c.full) {
        EXPECT_EQ(fullRowPayout, c.payout);
    }
    // The board is global and no fixture resets it here, so the row is removed before another test
    // runs in the same process.
    board = {};
}

INSTANTIATE_TEST_SUITE_P(Rows, FullRow, ::testing::ValuesIn(kFullRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The code at the gap is ignored, so a full row can be passed and the test drops the missing brick
// itself.
std::vector<Cell> BottomRowWithGap(const std::vector<BrickCode>& codes, int16_t gap) {
    std::vector<Cell> cells;
    for (int16_t column = 0; column < kColumns; ++column) {
        if (column != gap) {
            cells.push_back({kBottomRow, column, codes[column]});
        }
    }
    return cells;
}

// Fifteen sixes make 90 and the three in row 13 makes 2 * 3 = 6, hence 96. The drop adds 4 for the
// sixes on both sides, 6 for itself and 8100 for the row. The three then sinks one row and is
// worth 3; everything else in the score of 8206 becomes bonus.
TEST_F(Scoring, ARowOfSixesPaysAndCollapses) {
    SetBoard(Join(BottomRowWithGap(RowOf(6), 9), {{13, 2, 3}}));
    ASSERT_EQ(score, 96);
    Drop(9, 6);
    EXPECT_EQ(board.at(kBottomRow, 2), 3);
    EXPECT_EQ(board.at(kBottomRow, 9), kEmptyCell);
    EXPECT_EQ(board.at(13, 2), kEmptyCell);
    EXPECT_EQ(rowValues[kBottomRow], 3);
    EXPECT_EQ(rowValues[13], 0);
    EXPECT_EQ(rowTotal, 3);
    EXPECT_EQ(score, 96 + 4 + 6 + 8100);
    EXPECT_EQ(bonus, score - rowTotal);
    EXPECT_EQ(topRow, kBottomRow);
    // The screen must follow the board: the sunken brick is drawn in its new cell, and the cells
    // it and the row left are blank.
    EXPECT_EQ(game.BrickDifference(WellCellX(kVga256, 2), WellCellY(kBottomRow), 3), "");
    EXPECT_EQ(game.BrickDifference(WellCellX(kVga256, 2), WellCellY(13), kEmptyCell), "");
    EXPECT_EQ(game.BrickDifference(WellCellX(kVga256, 9), WellCellY(kBottomRow), kEmptyCell), "");
}

// The row without the gap is worth 48 and the two bricks above 2 * 6 = 12, hence 60. The dropped
// four has no equal neighbour and adds 4, and mixed kinds pay nothing. After the collapse the
// sunken bricks are worth 6, so the bonus becomes 64 - 6 = 58.
TEST_F(Scoring, AMixedFullRowCollapsesWhileTheBonusTakesUpTheDrop) {
    SetBoard(Join(BottomRowWithGap(MixedRow(), 3), {{13, 0, 2}, {13, 5, 4}}));
    ASSERT_EQ(score, 60);
    Drop(3, 4);
    EXPECT_EQ(board.at(kBottomRow, 0), 2);
    EXPECT_EQ(board.at(kBottomRow, 5), 4);
    EXPECT_EQ(board.at(kBottomRow, 1), kEmptyCell);
    EXPECT_EQ(rowTotal, 6);
    EXPECT_EQ(score, 64);
    EXPECT_EQ(bonus, 58);
    EXPECT_EQ(topRow, kBottomRow);
}

// The dropped six still earns 4 from its neighbours in columns 8 and 10. A bonus of exactly 4 also
// shows that no collapse moved the row's value into it.
TEST_F(Scoring, ARowWithATroublemakerStaysStanding) {
    SetBoard(BottomRowWithGap(With(RowOf(6), 11, kTroublemaker), 9));
    const int32_t scoreBefore = score;
    Drop(9, 6);
    for (int16_t column = 0; column < kColumns; ++column) {
        EXPECT_NE(board.at(kBottomRow, column), kEmptyCell) << column;
    }
    EXPECT_EQ(score, scoreBefore + 4 + 6);
    EXPECT_EQ(bonus, 4);
}

}  // namespace
