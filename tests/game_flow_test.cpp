// The flow of play: what a new game resets, the three ends of a game, the key typed during a
// fall, the troublemaker switch carried from game to game, and a whole game played by the
// program with its sound log.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "base/state.h"
#include "display/playfield.h"
#include "display/vga.h"
#include "files/images.h"
#include "files/settings.h"
#include "game/flow.h"
#include "game/setup.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/program.h"
#include "platform/machine/random.h"
#include "platform/run/backend.h"
#include "platform/run/options.h"
#include "support/layout.h"
#include "support/test_support.h"

namespace {

// Ten minutes in milliseconds, the limit given to the guard of every Flow test.
constexpr uint32_t kGuardMs = 600000;
constexpr uint8_t kSpace = 32;
constexpr uint8_t kEsc = 27;

// Types one key for every brick, the first time the sweep of that brick looks for a key:
// the key that the rule gives for the brick's number.
class KeyPerBrick final : public Backend {
  public:
    explicit KeyPerBrick(std::function<uint8_t(int16_t)> rule) : rule_(std::move(rule)) {}
    // Returns at once, so the game's waits cost no real time and a game of 500 bricks runs
    // quickly.
    void WaitForGameClock(uint64_t) override {}
    void Poll() override {
        // Poll can be called many times during one sweep; comparing brick numbers lets a single
        // key through for each. A second game is fed too, because its first brick is number 1
        // again and differs from the last number fed.
        if (brickTotal != fedFor_) {
            fedFor_ = brickTotal;
            troublemakerAtFirstBrick_.push_back(troublemakerOn);
            PushKeystroke({false, rule_(brickTotal)});
        }
    }
    void Speaker(uint64_t, int32_t) override {}
    int16_t DetectedAdapter() override { return 9; }
    void Shutdown() override {}
    const std::vector<uint8_t>& troublemakerSeen() const { return troublemakerAtFirstBrick_; }

  private:
    std::function<uint8_t(int16_t)> rule_;
    // No brick has the number -1, so the first Poll feeds a key.
    int16_t fedFor_ = -1;
    // One entry for each brick fed, running on from game to game: after a game of 30 bricks, index
    // 30 is the first brick of the next.
    std::vector<uint8_t> troublemakerAtFirstBrick_;
};

class Flow : public ::testing::Test {
  protected:
    Flow() : game(kVga256) { DrawPlayfield(); }
    // The destructor's body runs before the members are destroyed, so the headless backend is back
    // in place when the guard and the fixture are taken down.
    ~Flow() override { InstallBackend(MakeHeadlessBackend()); }

    void Play() {
        try {
            PlayGame();
        } catch (const ProgramHalt&) {
            // Turns the halt into an ordinary failure, so the checks after Play still run and
            // report the state reached.
            ADD_FAILURE() << "the game never ended";
        }
    }

    KeyPerBrick& FeedKeys(std::function<uint8_t(int16_t)> rule) {
        auto feeder = std::make_unique<KeyPerBrick>(std::move(rule));
        // The reference is taken before the move, as the installed backend owns the feeder
        // afterwards. It may be used only while that backend stays installed.
        KeyPerBrick& ref = *feeder;
        InstallBackend(std::move(feeder));
        return ref;
    }

    bool FieldIsBlank(int16_t x, int16_t y, int16_t width, uint8_t backdrop) const {
        // Fields are 12 pixels high, the same as the distance between rows, so this covers a field
        // without touching the one below.
        for (int16_t dy = 0; dy < 12; ++dy) {
            for (int16_t dx = 0; dx < width; ++dx) {
                if (game.Pixel(x + dx, y + dy) != backdrop) {
                    return false;
                }
            }
        }
        return true;
    }

    GameFixture game;
    HeadlessRun guard{kGuardMs};
};

// Leaves everything as a finished game with a filled screen would leave it.
void DirtyTheGame() {
    // The old values are drawn as well as set, so a reset that cleared the variables but left the
    // screen alone would be noticed.
    for (int16_t kind = 1; kind <= kBrickKinds; ++kind) {
        brickCounts[kind] = static_cast<int16_t>(10 + kind);
        DrawBrickCount(kind);
    }
    brickTotal = 123;
    currentDelay = 41;
    soundOn = 0;
    troublemakerOn = 1;
    gameOverFlag = 1;
    // Three bricks in slots 1 to 3; index 0 is a filler, as slots are counted from 1.
    brickStack = {3, {0, 8, 2, 5}};
    DrawStack();
    bonus = 77;
    score = 900;
    // Keeps the rule that the score is the bonus plus the row total: 77 + 823 = 900.
    rowTotal = 823;
    for (int16_t row = 0; row < kRows; ++row) {
        for (int16_t column = 0; column < kColumns; ++column) {
            board.at(row, column) = static_cast<BrickCode>((row + column) % 8);
            DrawCell(row, column, board.at(row, column));
        }
        rowValues[row] = static_cast<int16_t>(100 + row);
        // Row 0 gets a number but no drawing, and the reset test leaves its value unchecked.
        if (row > 0) {
            DrawRowValue(row);
        }
    }
    DrawBonusField();
    topRow = 3;
}

TEST_F(Flow, StartGameResetsEverythingButTheTroublemakerSwitch) {
    // Differs from the 41 that DirtyTheGame puts in currentDelay, so the later check shows that
    // the delay is taken from gameSpeed.
    gameSpeed = 200;
    DirtyTheGame();
    StartGame();
    const uint8_t narrow = FixtureNarrowBackdrop(kVga256);
    const uint8_t wide = FixtureWideBackdrop(kVga256);
    EXPECT_EQ(brickTotal, 0);
    for (int16_t kind = 1; kind <= kBrickKinds; ++kind) {
        EXPECT_EQ(brickCounts[kind], 0) << kind;
        EXPECT_TRUE(FieldIsBlank(kCounterX, 12 * kind, kCounterWidth, narrow)) << kind;
    }
    EXPECT_EQ(currentDelay, 200);
    EXPECT_EQ(soundOn, 1);
    EXPECT_EQ(troublemakerOn, 1);
    EXPECT_EQ(gameOverFlag, 0);
    EXPECT_EQ(brickStack.count, 0);
    // The expected colour comes from the loaded image itself, so the check follows the artwork in
    // use.
    const uint8_t emptySlot = BrickImages[kEmptySlot].bytes[4];
    for (int16_t slot = 1; slot <= kStackSlots; ++slot) {
        EXPECT_EQ(brickStack.slots[slot], kEmptySlot);
        EXPECT_EQ(game.Pixel(kStackSlotX0 + kStackSlotPitch * slot + 2, 2), emptySlot) << slot;
    }
    EXPECT_EQ(bonus, 0);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(rowTotal, 0);
    // An empty well has the same topRow as one whose only brick lies on the bottom row.
    EXPECT_EQ(topRow, kBottomRow);
    for (int16_t row = 0; row < kRows; ++row) {
        if (row > 0) {
            EXPECT_EQ(rowValues[row], 0);
            EXPECT_TRUE(FieldIsBlank(kRowValueX, 12 * row, kFieldWidth, wide)) << row;
        }
        for (int16_t column = 0; column < kColumns; ++column) {
            EXPECT_EQ(board.at(row, column), kEmptyCell);
            EXPECT_EQ(game.Pixel(WellCellX(kVga256, column) + 2, WellCellY(row) + 2),
                      FixtureBrickColour(kVga256, kEmptyCell));
        }
    }
    for (int16_t y : {kBonusFieldY, kScoreFieldY, kBrickTotalY}) {
        EXPECT_TRUE(FieldIsBlank(0, y, kFieldWidth, wide)) << y;
    }
    EXPECT_TRUE(FieldIsBlank(kRowValueX, kScoreFieldY, kFieldWidth, wide));
}

int BricksOnTheBoard() {
    int bricks = 0;
    // Row 0, where a fall starts, lies above the well and is left out of the count.
    for (int16_t row = kTopWellRow; row <= kBottomRow; ++row) {
        for (int16_t column = 0; column < kColumns; ++column) {
            bricks += board.at(row, column) != kEmptyCell;
        }
    }
    return bricks;
}

TEST_F(Flow, EscDuringTheSweepEndsTheGameWithNothingDropped) {
    game.Keys("ESC");
    Play();
    EXPECT_EQ(lastKey, kEsc);
    // A brick is counted when it goes on its sweep, so the one on the carrier counts although it
    // never fell.
    EXPECT_EQ(brickTotal, 1);
    EXPECT_EQ(BricksOnTheBoard(), 0);
    EXPECT_EQ(score, 0);
}

TEST_F(Flow, AFullColumnEndsTheGame) {
    // A fixed seed gives the same bricks in every run, so the test cannot pass or fail by chance.
    SeedRandom(7);
    FeedKeys([](int16_t) { return kSpace; });
    Play();
    EXPECT_TRUE(gameOverFlag);
    EXPECT_LT(brickTotal, kBricksPerGame);
    for (int16_t row = kTopWellRow; row <= kBottomRow; ++row) {
        // The drop that ends the game changes nothing in the well, and fallColumn still names its
        // column, which must therefore be full.
        EXPECT_NE(board.at(row, fallColumn), kEmptyCell) << row;
    }
}

TEST_F(Flow, TheGameEndsAfterTheFiveHundredthBrickDiscarded) {
    FeedKeys([](int16_t) { return static_cast<uint8_t>('x'); });
    Play();
    EXPECT_EQ(brickTotal, kBricksPerGame);
    int counted = 0;
    for (int16_t kind = 1; kind <= kBrickKinds; ++kind) {
        counted += brickCounts[kind];
    }
    // Discarded bricks count too, each under its kind, so the counters add up to the whole game.
    EXPECT_EQ(counted, kBricksPerGame);
    EXPECT_EQ(BricksOnTheBoard(), 0);
}

TEST_F(Flow, TheFiveHundredthBrickIsDroppedAndScoresThenTheGameEnds) {
    SeedRandom(3);
    FeedKeys(
        [](int16_t brick) { return brick == kBricksPerGame ? kSpace : static_cast<uint8_t>('x'); });
    Play();
    EXPECT_EQ(brickTotal, kBricksPerGame);
    EXPECT_FALSE(gameOverFlag);
    EXPECT_GT(score, 0);
    // A column eraser leaves no brick behind; another code stays where it lands.
    EXPECT_EQ(BricksOnTheBoard(), carrierCode == kColumnEraser ? 0 : 1);
}

struct FallKeyCase {
    const char* name;
    const char* script;
    int16_t bricks;
};

class KeyDuringAFall : public Flow, public ::testing::WithParamInterface<FallKeyCase> {};

TEST_P(KeyDuringAFall, IsReadOnceAfterTheLanding) {
    SeedRandom(11);
    game.Keys(GetParam().script);
    // A fall to the bottom takes 311 ms and its rumble 90 more, so a key typed about 200 ms after
    // the drop arrives in mid-fall.
    Play();
    EXPECT_EQ(lastKey, kEsc);
    EXPECT_EQ(brickTotal, GetParam().bricks);
    // When the game ends after one brick, fallColumn and carrierCode still belong to the brick
    // that landed. After two, the opposite is expected: an empty bottom cell in fallColumn and a
    // carrier without the eraser.
    EXPECT_EQ(board.at(kBottomRow, fallColumn) != kEmptyCell || carrierCode == kColumnEraser,
              GetParam().bricks == 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDuringAFall,
                         ::testing::Values(FallKeyCase{"EscEndsTheGame", "SPACE wait 200 ESC", 1},
                                           FallKeyCase{"OtherKeysAreThrownAway",
                                                       "SPACE wait 200 x wait 2000 ESC", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Flow, TheTroublemakerSwitchCarriesIntoTheNextGame) {
    // Set by hand because StartGame leaves the switch as it is, and the first game has to begin
    // with it off.
    troublemakerOn = 0;
    KeyPerBrick& feeder =
        FeedKeys([](int16_t brick) { return brick == 30 ? kEsc : static_cast<uint8_t>('x'); });
    Play();
    ASSERT_EQ(brickTotal, 30);
    EXPECT_EQ(troublemakerOn, 1);
    Play();
    const std::vector<uint8_t>& seen = feeder.troublemakerSeen();
    // Two games of 30 bricks through the same feeder; the indexes below are one less than the
    // brick numbers of the first game.
    ASSERT_EQ(seen.size(), 60u);
    EXPECT_EQ(seen[23], 0) << "off up to brick 24";
    EXPECT_EQ(seen[24], 1) << "switched on by brick 25";
    EXPECT_EQ(seen[30], 1) << "still on at the next game's first brick";
}

// The program plays a game: F2 from the title, one brick dropped into the empty well, ESC,
// a name for the table, the top ten, and Y to leave.
TEST(WholeGame, AFallIntoAnEmptyColumnSoundsFrom940DownTo165Hertz) {
    ScratchDir dir;
    // The picture and brick files must be in the directory before the program starts there.
    WriteFixtureData(dir.path());
    const RunResult run =
        RunPalvek(dir, {"--seed", "5", "--sound-log", "sound.log", "--linger", "1000"},
                  "F2 SPACE wait 1500 ESC wait 500 \"ME\" ENTER wait 500 x wait 500 y");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::pair<long, std::string>> log;
    // Each line of the log holds a time in milliseconds and then a frequency, which is kept as
    // text for comparison.
    for (const std::string& line : ReadLines(dir.File("sound.log"))) {
        std::istringstream in(line);
        long ms = 0;
        std::string hz;
        in >> ms >> hz;
        log.emplace_back(ms, hz);
    }
    size_t first = 0;
    // Passes over the sounds made before the fall.
    while (first < log.size() && log[first].second != "940") {
        ++first;
    }
    ASSERT_LT(first, log.size()) << "no falling tone";
    // 775 / 5 + 1 = 156 tones, one for each pixel step from y 13 to the bottom position at y 168.
    const size_t steps = (940 - 165) / 5 + 1;
    ASSERT_LE(first + steps, log.size());
    for (size_t i = 0; i < steps; ++i) {
        EXPECT_EQ(log[first + i].second, std::to_string(940 - 5 * static_cast<int>(i))) << i;
        // The tones must follow one another by exactly one millisecond, the pace of the pixel
        // steps.
        EXPECT_EQ(log[first + i].first, log[first].first + static_cast<long>(i)) << i;
    }
    // One entry more than the fall itself is needed, as the next line reads the tone after the
    // last step.
    ASSERT_LT(first + steps, log.size());
    EXPECT_LT(std::stoi(log[first + steps].second), 150) << "the landing rumble follows";
}

}  // namespace
