// The drop: where a brick comes to rest, the game-ending drop into a full column, the column
// eraser, the bounce off a troublemaker, and what the column shows during every wait of a
// fall. Each case builds a column and drops into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/state.h"
#include "display/playfield.h"
#include "display/vga.h"
#include "game/drop.h"
#include "game/setup.h"
#include "platform/machine/clock.h"
#include "platform/machine/video.h"
#include "platform/run/backend.h"
#include "support/layout.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace {

struct Cell {
    int16_t row;
    BrickCode code;
};

constexpr int16_t kColumn = 6;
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
            const auto value = static_cast<int16_t>(RowValueRule(cell.row, cell.code));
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

    // Where the cell of the column in the row differs from the image of the code ("": nowhere).
    std::string CellDifference(int16_t row, BrickCode code) const {
        return game.BrickDifference(WellCellX(kVga256, kColumn), WellCellY(row), code);
    }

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

TEST_F(Drop, IntoAnEmptyColumnFallsToTheBottom) {
    DropBrickCode(3);
    EXPECT_EQ(board.at(kBottomRow, kColumn), 3);
    EXPECT_EQ(fallRow, kBottomRow);
    EXPECT_EQ(topRow, kBottomRow);
    EXPECT_EQ(CellDifference(kBottomRow, 3), "");
    for (int16_t row = 0; row < kBottomRow; ++row) {
        EXPECT_EQ(CellDifference(row, kEmptyCell), "") << row;
    }
}

TEST_F(Drop, OntoABrickInRowTwoLandsInRowOneWithoutPixelSteps) {
    BuildColumn(Column(2, 1));
    DropBrickCode(4);
    EXPECT_EQ(board.at(kTopWellRow, kColumn), 4);
    EXPECT_EQ(topRow, kTopWellRow);
    EXPECT_EQ(CellDifference(kTopWellRow, 4), "");
    EXPECT_EQ(CellDifference(0, kEmptyCell), "");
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
    EXPECT_EQ(CellDifference(kTopWellRow, 2), "");
    EXPECT_EQ(GameClockMs() - startMs, kRumbleMs) << "only the landing sound plays";
}

INSTANTIATE_TEST_SUITE_P(Codes, DropIntoAFullColumn, ::testing::Values(1, 6, kTroublemaker),
                         [](const auto& info) {
                             return info.param == kTroublemaker
                                        ? std::string("Troublemaker")
                                        : "Brick" + std::to_string(info.param);
                         });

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
        banked += RowValueRule(cell.row, cell.code);
    }
    const int32_t scoreBefore = score;
    VgaPutPixel(1, kBonusFieldY + 1, kScribble);
    DropBrickCode(kColumnEraser);
    EXPECT_FALSE(gameOverFlag);
    for (int16_t row = kTopWellRow; row <= kBottomRow; ++row) {
        EXPECT_EQ(board.at(row, kColumn), kEmptyCell) << row;
        EXPECT_EQ(CellDifference(row, kEmptyCell), "") << row;
        EXPECT_EQ(rowValues[row], 0) << row;
    }
    EXPECT_EQ(bonus, banked);
    EXPECT_EQ(rowTotal, 0);
    EXPECT_EQ(score, scoreBefore);
    EXPECT_EQ(game.Pixel(1, kBonusFieldY + 1), FixtureWideBackdrop(kVga256))
        << "bonus field redrawn";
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

// What the column shows during each wait of a drop: the top row of the brick where the brick
// shows exactly (-1: nowhere), and whether every other pixel row above the floor is empty.
struct View {
    uint32_t ms;
    int top;
    bool clean;
    bool operator==(const View&) const = default;
};

void PrintTo(const View& v, std::ostream* os) {
    *os << v.ms << " ms: top " << v.top << (v.clean ? "" : ", not clean");
}

struct FallCase {
    const char* name;
    BrickCode code;
    std::vector<Cell> column;
    int floor;  // empty above this pixel row but for the brick (the eraser: only above it)
    std::vector<View> views;
};

constexpr int kBottomBrickTop = 168;

class FallSteps : public Drop, public ::testing::WithParamInterface<FallCase> {};

// Drops the brick into column 6 (x 110 s + 13 s x 6 + 1) and looks at the column during every
// wait of the drop.
std::vector<View> WatchDrop(const GameFixture& game, DisplayKind kind, BrickCode code, int floor) {
    const int s = kind == kEga ? 2 : 1;
    const int left = 110 * s + 13 * s * kColumn + 1;
    const int right = left + 12 * s;
    const uint8_t empty = FixtureBrickColour(kind, kEmptyCell);
    std::vector<View> views;
    uint32_t start = 0;
    auto look = [&](uint32_t ms) {
        int top = -1;
        for (int y = 0; y <= kBottomBrickTop && top < 0; ++y) {
            const bool corner = game.Pixel(left, y) == FixtureBrickMark(kind, code);
            top = corner && game.BrickDifference(left, y, code).empty() ? y : -1;
        }
        const int clearTo = top < 0 ? floor : std::max(floor, top);
        const ScreenView screen = VisibleScreen();
        bool clean = true;
        for (int y = 0; y < clearTo; ++y) {
            for (int x = left; x <= right && (top < 0 || y < top || y > top + 11); ++x) {
                clean = clean && screen.pixels[y * screen.width + x] == empty;
            }
        }
        views.push_back({ms - start, top, clean});
    };
    SpeakerListener watcher(look);
    start = GameClockMs();
    carrierCode = code;
    fallColumn = kColumn;
    fallRow = 0;
    DropBrick();
    return views;
}

void ExpectViews(const std::vector<View>& views, const std::vector<View>& expected) {
    ASSERT_EQ(views.size(), expected.size());
    for (size_t i = 0; i < views.size(); ++i) {
        ASSERT_EQ(views[i], expected[i]) << "wait " << i;
    }
}

TEST_P(FallSteps, ShowTheBrickOnePixelFurtherAtEveryStepAndNothingBehindIt) {
    const FallCase& c = GetParam();
    troublemakerOn = 1;
    BuildColumn(c.column);
    ExpectViews(WatchDrop(game, kVga256, c.code, c.floor), c.views);
}

// The click and the first step's wait with the brick in row 1 (y 12); a pixel step a
// millisecond, the brick one row lower each time (the frame put at y shows it at y + 1); the
// 30 waits of 3 ms of the landing rumble with the brick at rest.
std::vector<View> Fall(int lastTop, bool rumble) {
    std::vector<View> views = {{5, 12, true}, {155, 12, true}};
    uint32_t ms = 155;
    for (int top = 13; top <= lastTop; ++top) {
        views.push_back({++ms, top, true});
    }
    for (int i = 0; rumble && i < 30; ++i) {
        views.push_back({ms += 3, lastTop, true});
    }
    return views;
}

// The fall onto a troublemaker in row 9 ends with the brick in row 8 (top 96); it rises a
// pixel a millisecond from the frame put at y 95 up to y 0, and vanishes.
std::vector<View> FallAndRise() {
    std::vector<View> views = Fall(96, false);
    uint32_t ms = views.back().ms;
    for (int top = 95; top >= 0; --top) {
        views.push_back({++ms, top, true});
    }
    return views;
}

INSTANTIATE_TEST_SUITE_P(
    Drops, FallSteps,
    ::testing::Values(
        FallCase{"ToTheBottom", 3, {}, 180, Fall(168, true)},
        FallCase{"OntoABrick", 5, Column(9, 2), 108, Fall(96, true)},
        FallCase{"EraserThroughBricks", kColumnEraser, Column(9, 2), 0, Fall(168, true)},
        FallCase{"BounceOffATroublemaker", 4, {{9, kTroublemaker}}, 108, FallAndRise()}),
    [](const auto& info) { return std::string(info.param.name); });

// The same fall through the graphics library's frames on CGA and EGA.
class FallStepsBgi : public ::testing::TestWithParam<DisplayKind> {};

TEST_P(FallStepsBgi, ShowTheBrickOnePixelFurtherAtEveryStep) {
    GameFixture game(GetParam());
    StartGame();
    ExpectViews(WatchDrop(game, GetParam(), 3, 180), Fall(168, true));
}

INSTANTIATE_TEST_SUITE_P(Drops, FallStepsBgi, ::testing::Values(kCga, kEga), DisplayParamName);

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
        EXPECT_EQ(CellDifference(c.stopRow, kEmptyCell), "");
        EXPECT_EQ(CellDifference(0, kEmptyCell), "");
        ASSERT_FALSE(speaker.Tones().empty());
        EXPECT_EQ(speaker.Tones().back(), kRisenHz) << "no landing sound after the rise";
    } else {
        EXPECT_EQ(board.at(c.stopRow, kColumn), c.code);
        EXPECT_EQ(CellDifference(c.stopRow, c.code), "");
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
