// The carrier: the keys of a sweep, the brick stack, the first columns shown and the turn at
// the edges, the speed-up every 25 bricks with the troublemaker switch, and the odds of the
// bricks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "base/state.h"
#include "display/playfield.h"
#include "files/images.h"
#include "files/settings.h"
#include "game/carrier.h"
#include "game/setup.h"
#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/program.h"
#include "platform/machine/random.h"
#include "platform/machine/video.h"
#include "platform/run/options.h"
#include "support/layout.h"
#include "support/test_support.h"

namespace {

// A sweep that no key ends would poll for ever; past this much game clock the platform ends
// the run as it ends a headless run whose script is over.
constexpr uint32_t kGuardMs = 600000;
// The code that SPACE types. It is the default for lastKey in KeyCase and the key that
// SweepEndedBySpace pushes.
constexpr uint8_t kSpace = 32;
constexpr uint8_t kEsc = 27;
constexpr int16_t kStepMs = 155;  // Click and the start speed of 150 ms

// Starts a fresh VGA game for each test. Both members exist before the constructor body runs
// StartGame, and guard, declared last, is destroyed before game.
class Carrier : public ::testing::Test {
  protected:
    Carrier() : game(kVga256) { StartGame(); }

    // Turns the guard's ProgramHalt into a test failure. The kEmptyCell returned then is only
    // there so that the calling test can run on to its other checks.
    BrickCode Sweep() {
        try {
            return RunCarrier();
        } catch (const ProgramHalt&) {
            ADD_FAILURE() << "the sweep never ended";
            return kEmptyCell;
        }
    }

    // The key is already waiting when the sweep starts, so the sweep ends at its first step and
    // fallColumn stays at the first column shown. Tests that care only about the choice of brick,
    // the count or the speed use this.
    BrickCode SweepEndedBySpace() {
        PushKeystroke({false, kSpace});
        return Sweep();
    }

    GameFixture game;
    HeadlessRun guard{kGuardMs};
};

// Seeds the generator so that the next brick chosen is of the given kind.
void SeedForFirstBrick(BrickCode code) {
    // Tries seeds 1, 2, 3 and so on, with no upper limit, so the code asked for must be one that
    // ChooseBrick can return. The trial draw has moved the generator on, which is why the matching
    // seed is set a second time before returning. A random number drawn between this call and the
    // sweep would change the brick.
    for (uint32_t seed = 1;; ++seed) {
        SeedRandom(seed);
        if (ChooseBrick() == code) {
            SeedRandom(seed);
            return;
        }
    }
}

// Parks the bricks and shows them, as a game that parked them would.
void SetStack(const std::vector<BrickCode>& parked) {
    // The count must be set first, because the loop below compares each slot with it. The list may
    // hold at most kStackSlots bricks.
    brickStack.count = static_cast<int16_t>(parked.size());
    for (int16_t slot = 1; slot <= kStackSlots; ++slot) {
        // Slots count from 1 and the list from 0. With {4, 6} slot 1 gets 4, slot 2 gets 6 and
        // slot 3 gets kEmptySlot, so nothing stays behind from an earlier stack.
        brickStack.slots[slot] = slot <= brickStack.count ? parked[slot - 1] : kEmptySlot;
    }
    DrawStack();
}

// Copies slots 1 to count and leaves out slot 0. A count of 0 gives an empty list.
std::vector<BrickCode> Parked() {
    return std::vector<BrickCode>(brickStack.slots + 1, brickStack.slots + 1 + brickStack.count);
}

// What a sweep returns: the brick first chosen, a brick that replaced a parked one (random
// and not counted), or a given code.
constexpr int kFirstBrick = -1;
// Both marks are negative, so neither can be taken for one of the brick codes 1 to 8 that the rows
// use.
constexpr int kReplacement = -2;

// A sweep of brick 3 (unless firstBrick says another) over an empty stack, with sound on and
// the troublemaker off, that the script's keys end; what it leaves. A row names only what
// differs from that.
struct KeyCase {
    // The rows use designated initializers, which must follow the order of the fields here. A new
    // field needs a default, or every row has to name it.
    const char* name;
    BrickCode firstBrick = 3;
    std::vector<BrickCode> stack = {};
    const char* script;
    int returned = kFirstBrick;
    std::vector<BrickCode> stackAfter = {};
    uint8_t lastKey = kSpace;
    uint8_t soundAfter = 1;
    uint8_t troublemakerAfter = 0;
};

// For LEFT and RIGHT the lastKey is the scan code, 75 or 77. UP, h, UP is three toggles from 0, so
// the troublemaker ends at 1. EnterParksBeforeItFetches has an eraser both on the carrier and on
// top of the stack: {8, 8} shows that ENTER parked, where a fetch would have left the stack empty.
// In the last row ENTER finds brick 3 on top, which is no eraser, so it stays parked. That row
// also needs a replacement other than 8, which the seed settles, since ENTER would park an eraser.
const std::vector<KeyCase> kKeyCases = {
    {.name = "Space", .script = "SPACE"},
    {.name = "Esc", .script = "ESC", .lastKey = kEsc},
    {.name = "LetterX", .script = "x", .lastKey = 'x'},
    {.name = "Left", .script = "LEFT", .lastKey = 75},
    {.name = "Right", .script = "RIGHT", .lastKey = 77},
    {.name = "SmallSTogglesSound", .script = "s SPACE", .soundAfter = 0},
    {.name = "CapitalHTogglesTroublemaker", .script = "H SPACE", .troublemakerAfter = 1},
    {.name = "SmallHTogglesTroublemaker", .script = "h SPACE", .troublemakerAfter = 1},
    {.name = "UpTogglesTroublemaker", .script = "UP h UP SPACE", .troublemakerAfter = 1},
    {.name = "CapitalPPausesUntilEsc", .script = "P wait 400 ESC wait 400 SPACE"},
    {.name = "SmallPPausesUntilSpace", .script = "p wait 400 SPACE wait 400 x", .lastKey = 'x'},
    {.name = "DownPausesUntilAnyKey", .script = "DOWN wait 400 x wait 400 ESC", .lastKey = kEsc},
    {.name = "DigitTakesItsSlot",
     .stack = {4, 5, 6},
     .script = "2 SPACE",
     .returned = 5,
     .stackAfter = {4, 6}},
    {.name = "DigitOneOfThreeMovesTheRestDown",
     .stack = {4, 5, 6},
     .script = "1 SPACE",
     .returned = 4,
     .stackAfter = {5, 6}},
    {.name = "DigitOfTheTopSlot",
     .stack = {4, 5, 6},
     .script = "3 SPACE",
     .returned = 6,
     .stackAfter = {4, 5}},
    {.name = "DigitOneOfOne", .stack = {5}, .script = "1 SPACE", .returned = 5},
    {.name = "DigitAboveTheParkedCount", .stack = {4}, .script = "2 SPACE", .stackAfter = {4}},
    {.name = "EnterParksTheEraser",
     .firstBrick = 8,
     .stack = {1},
     .script = "ENTER SPACE",
     .returned = kReplacement,
     .stackAfter = {1, 8}},
    {.name = "EnterParksBeforeItFetches",
     .firstBrick = 8,
     .stack = {8},
     .script = "ENTER SPACE",
     .returned = kReplacement,
     .stackAfter = {8, 8}},
    {.name = "EnterWithAFullStack",
     .firstBrick = 8,
     .stack = {1, 2, 3},
     .script = "ENTER SPACE",
     .returned = 8,
     .stackAfter = {1, 2, 3}},
    {.name = "EnterFetchesTheEraserOnTop",
     .stack = {2, 8},
     .script = "ENTER SPACE",
     .returned = 8,
     .stackAfter = {2}},
    {.name = "EnterLeavesAnOrdinaryBrickOnTop",
     .stack = {8, 2},
     .script = "ENTER SPACE",
     .returned = 3,
     .stackAfter = {8, 2}},
    {.name = "EnterWithNothingToDo", .script = "ENTER SPACE", .returned = 3},
    {.name = "DeleteFetchesTheTop",
     .stack = {2, 5},
     .script = "DEL SPACE",
     .returned = 5,
     .stackAfter = {2}},
    {.name = "CapitalSFetchesTheTop",
     .stack = {2, 5},
     .script = "S SPACE",
     .returned = 5,
     .stackAfter = {2}},
    {.name = "DeleteWithAnEmptyStack", .script = "DEL SPACE"},
    {.name = "InsertParksAnOrdinaryBrick",
     .script = "INS SPACE",
     .returned = kReplacement,
     .stackAfter = {3}},
    {.name = "CapitalRParks",
     .firstBrick = 4,
     .stack = {1},
     .script = "R SPACE",
     .returned = kReplacement,
     .stackAfter = {1, 4}},
    {.name = "InsertWithAFullStack",
     .stack = {1, 2, 3},
     .script = "INS SPACE",
     .returned = 3,
     .stackAfter = {1, 2, 3}},
    {.name = "InsertedBrickFetchedWithItsDigit", .script = "INS 1 SPACE", .returned = 3},
    {.name = "InsertedBrickFetchedWithDelete", .script = "INS DEL SPACE", .returned = 3},
    {.name = "InsertedBrickNotFetchedWithEnter",
     .script = "INS ENTER SPACE",
     .returned = kReplacement,
     .stackAfter = {3}},
};

// Carrier already derives from testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class SweepKeys : public Carrier, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SweepKeys, ActAsTheKeyTableSays) {
    const KeyCase& c = GetParam();
    SetStack(c.stack);
    soundOn = 1;
    troublemakerOn = 0;
    // This relies on the sweep drawing its brick before any other random number, the starting
    // column included.
    SeedForFirstBrick(c.firstBrick);
    game.Keys(c.script);
    const BrickCode brick = Sweep();
    if (c.returned == kFirstBrick) {
        EXPECT_EQ(brick, c.firstBrick);
    } else if (c.returned != kReplacement) {
        // A kReplacement row gets past both branches unchecked, because the new brick may be of
        // any kind. Its stack, counts and screen are still checked below.
        EXPECT_EQ(brick, c.returned);
    }
    EXPECT_EQ(Parked(), c.stackAfter);
    EXPECT_EQ(lastKey, c.lastKey);
    EXPECT_EQ(soundOn, c.soundAfter);
    EXPECT_EQ(troublemakerOn, c.troublemakerAfter);
    EXPECT_EQ(brickTotal, 1) << "only the brick first chosen is counted";
    // Counted under the kind first chosen, even where the row ends with another brick in hand.
    EXPECT_EQ(brickCounts[c.firstBrick], 1);
    EXPECT_EQ(fallRow, 0);
    // BrickDifference gives an empty string when the cell matches. The sweep must have wiped its
    // brick from the column where it stopped, or a copy would stay in the carrier row.
    EXPECT_EQ(game.BrickDifference(WellCellX(kVga256, fallColumn), 0, kEmptyCell), "");
    // Goes through all the slots and not just the filled ones, so a brick still drawn in a slot
    // that was emptied is caught as well.
    for (int16_t slot = 1; slot <= kStackSlots; ++slot) {
        EXPECT_EQ(
            game.BrickDifference(kStackSlotX0 + kStackSlotPitch * slot, 0, brickStack.slots[slot]),
            "")
            << "slot " << slot;
    }
}

// The row names become part of the test names, so GoogleTest needs them unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SweepKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where each cell of the carrier row (x 110 + 13 c + 1, y 0) shows brick 3 exactly; every other
// cell must show the empty cell.
std::vector<int> CarrierCellsWithBrickThree(const std::vector<uint8_t>& screen) {
    const auto pixel = [&screen](int x, int y) { return screen[y * 320 + x]; };
    std::vector<int> cells;
    for (int column = 0; column < kColumns; ++column) {
        // Column 0 starts at x 111 and column 3 at 110 + 39 + 1 = 150.
        const int x = 110 + 13 * column + 1;
        if (BrickDifference(kVga256, x, 0, 3, pixel).empty()) {
            cells.push_back(column);
        } else {
            // A half-drawn or wrong brick matches neither picture, so it is reported here and not
            // just left out of the list.
            EXPECT_EQ(BrickDifference(kVga256, x, 0, kEmptyCell, pixel), "") << "column " << column;
        }
    }
    return cells;
}

// The pause looked at before, during and after it: while its box is up the carrier row shows
// no brick; afterwards every pixel below the carrier row is as it was before the pause.
TEST_F(Carrier, PauseHidesTheCarrierBrickAndPutsEveryPixelBack) {
    ShowTitlePicture();
    DrawPlayfield();
    StartGame();
    for (int16_t column = 0; column < kColumns; ++column) {
        // The kinds run from 1 to kBrickKinds and start over, so neighbouring cells differ and a
        // box put back in the wrong place would show.
        DrawCell(5, column, static_cast<BrickCode>(column % kBrickKinds + 1));  // under the box
    }
    SeedForFirstBrick(3);
    std::vector<uint8_t> before;
    std::vector<uint8_t> during;
    std::vector<uint8_t> after;
    // Takes a copy of the whole screen at each speaker call. The copy is needed because the sweep
    // goes on drawing into the same screen.
    SpeakerListener watcher([&](uint32_t) {
        const ScreenView view = VisibleScreen();
        std::vector<uint8_t> now(view.pixels, view.pixels + view.width * view.height);
        // Both pixels must match for the box to count as up. Pictures go to before until the first
        // one with the box, to during while it is up, and to after once during is filled and the
        // box is gone. Each overwrites the last of its phase, so the latest picture of each
        // remains.
        const bool box = now[50 * 320 + 85] == 153 && now[51 * 320 + 86] == 156;
        (box ? during : during.empty() ? before : after) = std::move(now);
    });
    // The x ends the pause and not the sweep, which SPACE ends 300 ms later. A step lasts 155 ms,
    // so the waits of 200 and 300 ms leave room for a carrier step before the pause and another
    // after it.
    game.Keys("wait 200 p wait 300 x wait 300 SPACE");
    Sweep();
    // These two must stop the test, since the checks below index into the pictures and an empty
    // one has no pixels to read.
    ASSERT_FALSE(during.empty()) << "no pause box";
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(CarrierCellsWithBrickThree(before).size(), 1u);
    EXPECT_EQ(CarrierCellsWithBrickThree(during), std::vector<int>{}) << "the brick shows";
    EXPECT_EQ(CarrierCellsWithBrickThree(after).size(), 1u);
    // Leaves out pixel rows 0 to 11, the carrier row, where the brick may have moved on between
    // the two pictures.
    const size_t belowCarrierRow = 12 * 320;
    EXPECT_TRUE(
        std::equal(before.begin() + belowCarrierRow, before.end(), after.begin() + belowCarrierRow))
        << "the screen under the box is not as before";
}

TEST_F(Carrier, ParkingSlotsAndTakingThemBack) {
    SetStack({4, 5, 6});
    EXPECT_EQ(TakeStackSlot(1), 4);
    EXPECT_EQ(Parked(), (std::vector<BrickCode>{5, 6}));
    // Taking slot 1 moves 5 and 6 down one place, and the top slot that falls free must be
    // cleared, not left holding a second 6.
    EXPECT_EQ(brickStack.slots[3], kEmptySlot);
    SetStack({2});
    EXPECT_EQ(TakeStackSlot(1), 2);
    EXPECT_EQ(brickStack.count, 0);
    EXPECT_EQ(brickStack.slots[1], kEmptySlot);
    SetStack({1, 2, 3});
    // The stack is full, so the push has no effect. The pop below then returns 3, not 8.
    PushStack(8);
    EXPECT_EQ(Parked(), (std::vector<BrickCode>{1, 2, 3}));
    EXPECT_EQ(PopStack(), 3);
    EXPECT_EQ(Parked(), (std::vector<BrickCode>{1, 2}));
    EXPECT_EQ(brickStack.slots[3], kEmptySlot);
}

TEST_F(Carrier, TheFirstColumnShownIsOneToThirteen) {
    std::set<int16_t> shown;
    // With 13 columns, 400 seeds give about 30 sweeps for each if they are evenly spread, so a
    // column missing from the set means that the sweep does not start there. A column outside 1 to
    // 13 fails as well, since the sets must be equal.
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        SeedRandom(seed);
        SweepEndedBySpace();
        shown.insert(fallColumn);
    }
    std::set<int16_t> expected;
    for (int16_t column = 1; column <= 13; ++column) {
        expected.insert(column);
    }
    EXPECT_EQ(shown, expected);
}

// The seed whose first sweep step shows the column.
uint32_t SeedShowingFirst(int16_t column) {
    for (uint32_t seed = 1; seed < 10000; ++seed) {
        SeedRandom(seed);
        // Keeps the count from reaching 25 during the search. The speed-up would shorten the
        // delay, and the step times in EdgeTurn would no longer fit.
        brickTotal = 0;
        PushKeystroke({false, kSpace});
        RunCarrier();
        if (fallColumn == column) {
            return seed;
        }
    }
    ADD_FAILURE() << "no seed starts at column " << column;
    return 1;
}

// The columns are those shown in steps 1 to 5, so the first of them equals first.
struct TurnCase {
    int16_t first;
    std::array<int16_t, 5> columns;
};

class EdgeTurn : public Carrier, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(EdgeTurn, TheCarrierTurnsAfterBeingDrawnAtTheEdge) {
    const TurnCase& c = GetParam();
    const uint32_t seed = SeedShowingFirst(c.first);
    // Each step gets its own sweep from the same seed, ended one step later than the one before,
    // because fallColumn tells only where a sweep stopped.
    for (int step = 1; step <= static_cast<int>(c.columns.size()); ++step) {
        SeedRandom(seed);
        brickTotal = 0;
        ResetGameClock();
        // The key comes 10 ms into the step wanted: at 10 ms for step 1 and at 320 ms for step 3,
        // which runs from 310 to 465 ms. From column 1 that step is back at 1, so the edge column
        // 0 was shown just once.
        game.Keys("wait " + std::to_string(kStepMs * (step - 1) + 10) + " SPACE");
        Sweep();
        EXPECT_EQ(fallColumn, c.columns[step - 1]) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeTurn,
                         ::testing::Values(TurnCase{1, {1, 0, 1, 2, 3}},
                                           TurnCase{13, {13, 14, 15, 14, 13}}),
                         [](const auto& info) {
                             return "FromColumn" + std::to_string(info.param.first);
                         });

TEST_F(Carrier, SpeedsUpAndFlipsTheTroublemakerEveryTwentyFiveBricks) {
    // Each delay is the one before less its tenth, with the fraction of the tenth dropped: 150 -
    // 15 = 135, 135 - 13 = 122, 99 - 9 = 90, 24 - 2 = 22.
    const std::vector<int16_t> expected = {135, 122, 110, 99, 90, 81, 73, 66, 60, 54,
                                           49,  45,  41,  37, 34, 31, 28, 26, 24, 22};
    std::vector<int16_t> delays;
    ASSERT_EQ(currentDelay, 150);
    troublemakerOn = 0;
    for (int brick = 1; brick <= kBricksPerGame; ++brick) {
        const int16_t before = currentDelay;
        SweepEndedBySpace();
        ASSERT_EQ(brickTotal, brick);
        if (brick % 25 == 0) {
            delays.push_back(currentDelay);
        } else {
            EXPECT_EQ(currentDelay, before) << brick;
        }
        // The switch starts at 0, is 1 from brick 25 to 49, 0 from 50 to 74, and so on.
        EXPECT_EQ(troublemakerOn, (brick / 25) % 2) << brick;
    }
    EXPECT_EQ(delays, expected);
}

struct SpeedCase {
    int16_t gameSpeed;
    int16_t before;
    int16_t after;
};

class SpeedUp : public Carrier, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedUp, TakesATenthButNeverGoesBelowATenthOfTheGameSpeed) {
    gameSpeed = GetParam().gameSpeed;
    currentDelay = GetParam().before;
    // The sweep below counts brick 25, so a single sweep is enough to bring on the speed-up.
    brickTotal = 24;
    SweepEndedBySpace();
    EXPECT_EQ(currentDelay, GetParam().after);
}

// At game speed 287 a delay of 30 would go to 27, but the floor is 28, the whole part of 28.7. At
// speed 100 a delay of 10 is already at its floor. A delay of 9 has no whole tenth to lose, so it
// stays above the floor of 5.
INSTANTIATE_TEST_SUITE_P(Delays, SpeedUp,
                         ::testing::Values(SpeedCase{150, 150, 135}, SpeedCase{287, 30, 28},
                                           SpeedCase{100, 10, 10}, SpeedCase{50, 9, 9},
                                           SpeedCase{50, 5, 5}),
                         [](const auto& info) {
                             return "Speed" + std::to_string(info.param.gameSpeed) + "Delay" +
                                    std::to_string(info.param.before);
                         });

TEST(ChooseBrick, FollowsTheOddsOfTheGame) {
    constexpr int kDraws = 1000000;
    std::array<int, kBrickKinds + 2> counts = {};
    SeedRandom(20240601);
    for (int i = 0; i < kDraws; ++i) {
        const BrickCode code = ChooseBrick();
        ASSERT_GE(code, kFirstOrdinary);
        // Both bounds are asserted before the code is used as an index into counts.
        ASSERT_LE(code, kColumnEraser);
        ++counts[code];
    }
    for (int kind = kFirstOrdinary; kind <= kLastOrdinary; ++kind) {
        EXPECT_NEAR(counts[kind] / double(kDraws), 0.15, 0.002) << kind;
    }
    // The tolerance keeps the two rare kinds apart: 0.0482 to 0.0498 for the eraser and 0.0502 to
    // 0.0518 for the troublemaker. With six ordinary kinds at 0.15 the odds add up to 1. The fixed
    // seed makes the counts the same on every run.
    EXPECT_NEAR(counts[kColumnEraser] / double(kDraws), 0.049, 0.0008);
    EXPECT_NEAR(counts[kTroublemaker] / double(kDraws), 0.051, 0.0008);
}

}  // namespace
