// Every sound of play and of the speed test, heard with the sound on and with it off. On: the
// exact tones at their times. Off: silence, the same time taken, and the random generator left
// where the rules leave it (the landing rumble draws its tones only while it sounds), so that
// the later bricks are the same. The name entry's beep and a new game's stack tones sound
// whatever the switch says.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/state.h"
#include "game/carrier.h"
#include "game/drop.h"
#include "game/setup.h"
#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/random.h"
#include "platform/run/keyscript.h"
#include "platform/run/sound_log.h"
#include "screens/options_screen.h"
#include "screens/popup.h"
#include "support/test_support.h"

namespace {

using Calls = std::vector<SpeakerCall>;

constexpr uint32_t kSeed = 4711;
constexpr int16_t kColumn = 6;
constexpr uint32_t kStartDelayMs = 150;  // the default game speed
constexpr int kRumbleTones = 30;
constexpr int kDrawsCompared = 100;
// The port waits 1 ms after each pixel step of a fall or a bounce, so that it can be seen.
constexpr uint32_t kPixelStepMs = 1;

// Tones the speaker cannot sound reach the backend as silence.
int32_t Audible(int32_t hz) {
    return hz >= 19 ? hz : 0;
}

void AddClick(Calls& calls, uint32_t at) {
    calls.push_back({at, 100});
    calls.push_back({at + 5, 0});
}

// The fall tone (200 - y) x 5 of each pixel step, the frame's top row moving from y 12 to
// lastY; returns the time after the last step.
uint32_t AddFall(Calls& calls, uint32_t from, int lastY) {
    uint32_t at = from;
    for (int y = 12; y <= lastY; ++y, at += kPixelStepMs) {
        calls.push_back({at, (200 - y) * 5});
    }
    return at;
}

// The rise of a bounce from row y back to the carrier row, the tone climbing to 1000 Hz.
uint32_t AddRise(Calls& calls, uint32_t from, int y) {
    uint32_t at = from;
    for (int row = y; row >= 0; --row, at += kPixelStepMs) {
        calls.push_back({at, (200 - row) * 5});
    }
    calls.push_back({at, 0});
    return at;
}

// Thirty random tones of 50..149 Hz, 3 ms apart, drawn from the generator as seeded for the
// action (no drop draws anything before its rumble).
uint32_t AddRumble(Calls& calls, uint32_t from) {
    SeedRandom(kSeed);
    uint32_t at = from;
    for (int i = 0; i < kRumbleTones; ++i, at += 3) {
        calls.push_back({at, RandomBelow(100) + 50});
    }
    calls.push_back({at, 0});
    return at;
}

// A collapse of the bottom row: for each row i from 14 up to the top row, for each column c,
// the tone c x i + payout, then silence.
void AddCollapse(Calls& calls, uint32_t at, int32_t payout, int32_t topRow) {
    for (int32_t i = kBottomRow; i >= topRow; --i) {
        for (int32_t c = 0; c < kColumns; ++c) {
            calls.push_back({at, Audible(c * i + payout)});
            calls.push_back({at, 0});
        }
    }
}

// The click, the first step's wait, the fall to row 14 (the frame's top row at y 167), the
// rumble and, for a payout of 0 or more, the collapse of the bottom row with the rows up to
// the top row.
Calls FallToTheBottom(int32_t payout, int32_t topRow = kBottomRow) {
    Calls calls;
    AddClick(calls, 0);
    const uint32_t landed = AddRumble(calls, AddFall(calls, 5 + kStartDelayMs, 167));
    if (payout >= 0) {
        AddCollapse(calls, landed, payout, topRow);
    }
    return calls;
}

void Put(int16_t row, int16_t column, BrickCode code) {
    board.at(row, column) = code;
    if (row < topRow) {
        topRow = row;
    }
}

// The bottom row filled with the code, but for one column.
void BottomRowBut(int16_t gap, BrickCode code) {
    for (int16_t column = 0; column < kColumns; ++column) {
        if (column != gap) {
            Put(kBottomRow, column, code);
        }
    }
}

void ColumnFrom(int16_t row, BrickCode code) {
    for (; row <= kBottomRow; ++row) {
        Put(row, kColumn, code);
    }
}

void ReadyToDrop(BrickCode code) {
    carrierCode = code;
    fallColumn = kColumn;
    fallRow = 0;
}

void Keys(std::initializer_list<Keystroke> keys) {
    for (Keystroke key : keys) {
        PushKeystroke(key);
    }
}

constexpr Keystroke kSpace = {false, ' '};

struct SoundCase {
    const char* name;
    std::function<void()> setUp;
    std::function<void()> action;
    std::function<Calls()> heard;  // with the sound on, times from the start of the action
    uint32_t onMs;
    uint32_t offMs;
    int rumbles;        // each draws 30 numbers from the generator, only while it sounds
    bool gated = true;  // false: sounds the same with the switch off
};

void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name;
}

struct Heard {
    Calls calls;
    uint32_t ms = 0;
    std::vector<int32_t> nextDraws;
};

Heard Listen(const SoundCase& c, bool sound) {
    GameFixture game(kVga256);
    StartGame();
    c.setUp();
    soundOn = sound;
    SeedRandom(kSeed);
    Heard heard;
    {
        SpeakerListener speaker;
        const uint32_t start = GameClockMs();
        c.action();
        heard.ms = GameClockMs() - start;
        for (SpeakerCall call : speaker.calls) {
            heard.calls.push_back({call.ms - start, call.hz});
        }
    }
    for (int i = 0; i < kDrawsCompared; ++i) {
        heard.nextDraws.push_back(RandomBelow(1000));
    }
    return heard;
}

class Sounds : public testing::TestWithParam<SoundCase> {};

TEST_P(Sounds, OnAndOff) {
    const SoundCase& c = GetParam();
    const Calls expected = c.heard();
    const Heard on = Listen(c, true);
    const Heard off = Listen(c, false);
    EXPECT_EQ(on.calls, expected);
    EXPECT_EQ(on.ms, c.onMs);
    EXPECT_EQ(off.ms, c.offMs);
    if (c.gated) {
        for (SpeakerCall call : off.calls) {
            EXPECT_EQ(call.hz, 0) << "a tone at " << call.ms << " ms with the sound off";
        }
    } else {
        EXPECT_EQ(off.calls, expected);
    }
    const size_t skipped = static_cast<size_t>(kRumbleTones * c.rumbles);
    ASSERT_LT(skipped, on.nextDraws.size());
    EXPECT_EQ(std::vector<int32_t>(on.nextDraws.begin(), on.nextDraws.end() - skipped),
              std::vector<int32_t>(off.nextDraws.begin() + skipped, off.nextDraws.end()))
        << "with the sound off the generator must stand where the silent rumbles leave it";
}

// A sweep that ends at its first step: silence as the sweep starts, the click, the delay.
Calls FirstStep(int32_t speedUpHz) {
    Calls calls;
    if (speedUpHz != 0) {
        calls.push_back({0, speedUpHz});
    }
    calls.push_back({0, 0});
    AddClick(calls, 0);
    return calls;
}

SoundCase SweepOfBrick(const char* name, int16_t brick, bool speedUp, uint32_t ms) {
    return {name,
            [brick] {
                brickTotal = static_cast<int16_t>(brick - 1);
                Keys({kSpace});
            },
            [] { RunCarrier(); },
            [speedUp] { return FirstStep(speedUp ? 3000 : 0); },
            ms,
            ms,
            0};
}

const std::vector<SoundCase> kCases = {
    SweepOfBrick("SweepStepClicks", 1, false, 155),
    SweepOfBrick("Brick24HasNoSpeedUpTone", 24, false, 155),
    SweepOfBrick("Brick25SpeedsUpWithATone", 25, true, 140),
    SweepOfBrick("Brick26HasNoSpeedUpTone", 26, false, 155),
    SweepOfBrick("Brick50SpeedsUpWithATone", 50, true, 140),
    SweepOfBrick("Brick475SpeedsUpWithATone", 475, true, 140),
    SweepOfBrick("Brick500SpeedsUpWithATone", 500, true, 140),
    {"SweepStepsOneDelayApart", [] { StartKeyScript(ParseKeyScript("wait 200 SPACE")); },
     [] { RunCarrier(); },
     [] {
         Calls calls = FirstStep(0);
         AddClick(calls, 155);
         return calls;
     },
     310, 310, 0},
    {"ParkingPlaysTheStackTones",
     [] {
         Keys({{true, 82}, kSpace});
     },
     [] { RunCarrier(); },
     [] {
         Calls calls = FirstStep(0);
         calls.insert(calls.end(), {{155, 1000}, {158, 2000}, {161, 3000}, {164, 0}});
         AddClick(calls, 164);
         return calls;
     },
     319, 319, 0},
    {"FallToTheBottom", [] { ReadyToDrop(3); }, [] { DropBrick(); },
     [] { return FallToTheBottom(-1); }, 401, 401, 1},
    {"LandingInRowOneHasNoFall",
     [] {
         ColumnFrom(2, 1);
         ReadyToDrop(4);
     },
     [] { DropBrick(); },
     [] {
         Calls calls;
         AddClick(calls, 0);
         AddRumble(calls, 5 + kStartDelayMs);
         return calls;
     },
     245, 245, 1},
    {"EraserThroughAFullColumn",
     [] {
         ColumnFrom(1, 2);
         ReadyToDrop(kColumnEraser);
     },
     [] { DropBrick(); }, [] { return FallToTheBottom(-1); }, 401, 401, 1},
    {"DropIntoAFullColumnOnlyRumbles",
     [] {
         ColumnFrom(1, 2);
         ReadyToDrop(5);
     },
     [] { DropBrick(); },
     [] {
         Calls calls;
         AddRumble(calls, 0);
         return calls;
     },
     90, 90, 1},
    {"BounceRisesTo1000Hertz",
     [] {
         troublemakerOn = 1;
         ColumnFrom(9, 1);
         Put(9, kColumn, kTroublemaker);
         ReadyToDrop(4);
     },
     [] { DropBrick(); },
     [] {
         Calls calls;
         AddClick(calls, 0);
         AddRise(calls, AddFall(calls, 5 + kStartDelayMs, 95), 95);
         return calls;
     },
     335, 335, 0},
    {"FullRowOfOneKindCollapsesWithItsPayout",
     [] {
         BottomRowBut(kColumn, 1);
         ReadyToDrop(1);
     },
     [] { DropBrick(); }, [] { return FallToTheBottom(225); }, 401, 401, 1},
    {"CollapseTonesEveryRowDownToTheTopRow",
     [] {
         BottomRowBut(kColumn, 1);
         Put(13, 0, 2);
         Put(12, 0, 3);
         ReadyToDrop(1);
     },
     [] { DropBrick(); }, [] { return FallToTheBottom(225, 12); }, 401, 401, 1},
    {"MixedRowCollapsesWithoutTheLowestTones",
     [] {
         for (int16_t column = 0; column < kColumns; ++column) {
             if (column != kColumn) {
                 Put(kBottomRow, column, static_cast<BrickCode>(column % 6 + 1));
             }
         }
         ReadyToDrop(2);
     },
     [] { DropBrick(); }, [] { return FallToTheBottom(0); }, 401, 401, 1},
    {"SpeedTestClicksAtEveryStep", [] {}, [] { SpeedTest(); },
     [] {
         Calls calls;
         for (uint32_t step = 0; step < 19; ++step) {
             AddClick(calls, step * 155);
         }
         return calls;
     },
     19 * 155, 19 * 150, 0},
    {"NameEntryBeepsAtARefusedKey",
     [] {
         Keys({{false, '!'}, {false, 13}});
     },
     [] { ReadName(); },
     [] {
         return Calls{{0, 100}, {10, 0}};
     },
     10, 10, 0, false},
    {"NewGameStartsWithTheStackTones", [] {}, [] { StartGame(); },
     [] {
         return Calls{{0, 1000}, {3, 2000}, {6, 3000}, {9, 0}};
     },
     9, 9, 0, false},
};

// A whole run with the sound switched off by s in the first sweep: only the click of the first
// step sounds before it; the beep of the name entry sounds all the same, 10 ms; the next game
// starts with the sound on, its stack tones and its clicks.
TEST(SoundLog, TheSwitchSilencesPlayButNotTheBeepAndTheNextGameSoundsAgain) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    const RunResult run = RunPalvek(dir, {"--seed", "5", "--sound-log", "sound.log"},
                                    "F2 wait 10 s wait 300 SPACE wait 1500 ESC wait 300 chr:33 "
                                    "\"ME\" ENTER wait 300 x wait 300 N wait 500 ESC wait 300 "
                                    "ENTER wait 300 x wait 300 Y");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<int32_t> tones;
    std::vector<long> lengths;
    long toneStart = 0;
    for (const std::string& line : ReadLines(dir.File("sound.log"))) {
        const size_t blank = line.find(' ');
        ASSERT_NE(blank, std::string::npos) << line;
        const long ms = std::stol(line.substr(0, blank));
        const std::string what = line.substr(blank + 1);
        if (!tones.empty() && lengths.size() < tones.size()) {
            lengths.push_back(ms - toneStart);
        }
        if (what != "off") {
            tones.push_back(std::stoi(what));
            toneStart = ms;
        }
    }
    const std::vector<int32_t> opening = {1000, 2000, 3000, 100, 100, 1000, 2000, 3000};
    ASSERT_GT(tones.size(), opening.size());
    EXPECT_EQ(std::vector<int32_t>(tones.begin(), tones.begin() + 8), opening);
    EXPECT_EQ(lengths[3], 5) << "the click";
    EXPECT_EQ(lengths[4], 10) << "the beep";
    for (size_t i = opening.size(); i < tones.size(); ++i) {
        EXPECT_EQ(tones[i], 100) << "only clicks in the second game, tone " << i;
    }
}

// The log writes the game clock's whole 64 bits, far past the last millisecond of 32.
TEST(SoundLog, WritesTimesBeyond32Bits) {
    ScratchDir dir;
    constexpr uint64_t kLate = uint64_t{1} << 40;
    ASSERT_TRUE(OpenSoundLog(dir.File("sound.log")));
    LogTone(kLate, 440);
    LogSpeakerOff(UINT64_MAX);
    ASSERT_TRUE(CloseSoundLog());
    EXPECT_EQ(ReadLines(dir.File("sound.log")),
              (std::vector<std::string>{"1099511627776 440", "18446744073709551615 off"}));
}

INSTANTIATE_TEST_SUITE_P(Effects, Sounds, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
