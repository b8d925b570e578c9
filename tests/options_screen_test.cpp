// The options screen: speed keys and bar, the speed test, the CGA palette and saving.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/state.h"
#include "display/vga.h"
#include "files/settings.h"
#include "platform/machine/bgi.h"
#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/video.h"
#include "platform/run/backend.h"
#include "platform/run/options.h"
#include "screens/options_screen.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace {

// n times the key, in groups the keyboard buffer can hold.
std::string Repeat(const std::string& key, int n) {
    // A wait follows every tenth key, which gives the screen time to empty the buffer; keys that
    // find it full are dropped, and the count of presses would then be wrong. 137 presses get 13
    // waits.
    std::string keys;
    for (int i = 1; i <= n; ++i) {
        keys += key + (i % 10 == 0 ? " wait 5 " : " ");
    }
    return keys;
}

// The first time the keyboard is polled, the page is complete: a marker pixel goes into the
// speed bar then, and stays there until the bar is drawn again.
constexpr int16_t kMarkerX = 100;
constexpr int16_t kMarkerY = 62;
// Differs from both colours of the bar in 256 colours, 43 and 108, so a redraw is sure to change
// the pixel.
constexpr uint8_t kMarker = 7;

class MarkBarOnFirstPoll : public Backend {
  public:
    void WaitForGameClock(uint64_t) override {}
    void Poll() override {
        // The marker is set once only. Set at every poll, it would come back after a redraw and
        // hide it.
        if (!marked_) {
            VgaPutPixel(kMarkerX, kMarkerY, kMarker);
            marked_ = true;
        }
    }
    void Speaker(uint64_t, int32_t) override {}
    int16_t DetectedAdapter() override { return 9; }
    void Shutdown() override {}

  private:
    bool marked_ = false;
};

struct SpeedKeyCase {
    const char* what;
    int16_t start;
    std::string keys;
    int16_t speed;
    bool redrawn;
};

class SpeedKeys : public testing::TestWithParam<SpeedKeyCase> {};

// The shot is taken after the keys have been handled and before ESC, so the marker's pixel in it
// tells whether the bar was drawn again. The A after ESC must remain unread, which shows that the
// screen took nothing beyond the key that closed it.
TEST_P(SpeedKeys, ChangeTheSpeedWithinItsLimits) {
    const SpeedKeyCase& c = GetParam();
    GameFixture game(kVga256);
    InstallBackend(std::make_unique<MarkBarOnFirstPoll>());
    gameSpeed = c.start;
    game.Keys(c.keys + " wait 5 shot bar.png ESC A");
    OptionsScreen();
    // Puts a headless backend back, so that the marking one is not left installed for later tests.
    InstallBackend(MakeHeadlessBackend());
    EXPECT_EQ(gameSpeed, c.speed);
    EXPECT_EQ(BytesLeft(), "A");
    const Png bar = ReadPng(game.dir.File("bar.png"));
    ASSERT_GT(bar.width, 0);
    EXPECT_EQ(bar.at(kMarkerX, kMarkerY) != kMarker, c.redrawn);
    EXPECT_FALSE(game.dir.Exists("PALVEK.CFG")) << "ESC writes nothing";
}

// A + takes one from gameSpeed and a - adds one, within 50 to 287: 150 - 100 is 50, and 150 + 137
// is 287. A press at a limit changes nothing and must not redraw either. The long runs still count
// as redrawn, since their earlier presses moved the bar.
INSTANTIATE_TEST_SUITE_P(
    Keys, SpeedKeys,
    testing::Values(SpeedKeyCase{"faster", 150, "+", 149, true},
                    SpeedKeyCase{"slower", 150, "-", 151, true},
                    SpeedKeyCase{"fastest: no change, no redraw", 50, "+", 50, false},
                    SpeedKeyCase{"slowest: no change, no redraw", 287, "-", 287, false},
                    SpeedKeyCase{"one above the fastest", 51, "+", 50, true},
                    SpeedKeyCase{"one below the slowest", 286, "-", 287, true},
                    SpeedKeyCase{"100 presses reach 50", 150, Repeat("+", 100), 50, true},
                    SpeedKeyCase{"101 stay at 50", 150, Repeat("+", 101), 50, true},
                    SpeedKeyCase{"137 presses reach 287", 150, Repeat("-", 137), 287, true},
                    SpeedKeyCase{"an extended key whose byte is +", 150, "ext:43", 149, true},
                    SpeedKeyCase{"other keys do nothing", 150, "x F4 ENTER UP chr:0 A", 150,
                                 false}),
    [](const auto& info) { return NameOfWords(info.param.what); });

// The bar: filled from 45 to B = 332 - gameSpeed, column B included, empty from B+1 to 282.
struct BarCase {
    DisplayKind kind;
    int16_t speed;
    uint8_t empty;
    uint8_t filled;
};

class SpeedBar : public testing::TestWithParam<BarCase> {};

// Columns are doubled on EGA and lines are not, so s scales x alone.
TEST_P(SpeedBar, IsFilledUpToItsBoundaryColumn) {
    const BarCase& c = GetParam();
    GameFixture game(c.kind);
    const int s = c.kind == kEga ? 2 : 1;
    // Paints the whole screen in a colour that is neither of the bar's two, so the checks just
    // outside the bar can tell whether DrawSpeedBar went too far.
    if (c.kind == kVga256) {
        VgaBar(0, 0, 319, 199, 9);
    } else {
        SetFillStyle(SolidFill, 3);
        Bar(0, 0, GetMaxX(), GetMaxY());
    }
    gameSpeed = c.speed;
    DrawSpeedBar();
    // Speed 150 gives column 182, or 364 on EGA. Speed 50 gives 282, the bar's last column, and
    // speed 287 gives 45, its first, so one column stays filled even at the slowest.
    const int boundary = (332 - c.speed) * s;
    for (int y = 60; y <= 64; ++y) {
        EXPECT_EQ(game.Pixel(45 * s, y), c.filled);
        EXPECT_EQ(game.Pixel(boundary, y), c.filled);
        // At speed 50 the boundary is the last column and no empty part is left to look at.
        if (boundary < 282 * s) {
            // The very next pixel is empty on EGA as well: 364 is filled and 365 is not, so the
            // boundary column itself is not drawn double.
            EXPECT_EQ(game.Pixel(boundary + 1, y), c.empty);
            EXPECT_EQ(game.Pixel(282 * s, y), c.empty);
        }
    }
    EXPECT_NE(game.Pixel(283 * s, 62), c.empty);
    EXPECT_NE(game.Pixel(boundary, 65), c.filled);
    EXPECT_NE(game.Pixel(boundary, 59), c.filled);
}

INSTANTIATE_TEST_SUITE_P(Displays, SpeedBar,
                         testing::Values(BarCase{kVga256, 150, 43, 108},
                                         BarCase{kVga256, 50, 43, 108},
                                         BarCase{kVga256, 287, 43, 108}, BarCase{kCga, 150, 0, 1},
                                         BarCase{kCga, 287, 0, 1}, BarCase{kEga, 150, 4, 2},
                                         BarCase{kEga, 50, 4, 2}, BarCase{kEga, 287, 4, 2}),
                         [](const auto& info) {
                             return DisplayName(info.param.kind) + "Speed" +
                                    std::to_string(info.param.speed);
                         });

TEST(OptionsPage, SurroundsTheBarIn256Colours) {
    GameFixture game(kVga256);
    game.Keys("wait 5 shot page.png ESC");
    OptionsScreen();
    const Png page = ReadPng(game.dir.File("page.png"));
    ASSERT_GT(page.width, 0);
    for (const auto& [x, y] : {std::pair{43, 58}, {284, 66}, {44, 62}, {284, 62}, {100, 59}}) {
        EXPECT_EQ(page.at(x, y), 140) << x << "," << y;
    }
    EXPECT_EQ(page.at(42, 62), 143);
    EXPECT_EQ(page.at(0, 0), 140);
    EXPECT_EQ(page.at(319, 199), 140);
    EXPECT_EQ(page.at(1, 1), 143);
}

// "F2   CHANGE COLORS" is on the page only on CGA.
struct PageCase {
    // The ink is the palette index of the text on that display; colours tells whether the F2 line
    // is expected.
    DisplayKind kind;
    uint8_t ink;
    bool colours;
};

class OptionsPageLines : public testing::TestWithParam<PageCase> {};

TEST_P(OptionsPageLines, ShowTheirTextsAt90) {
    const PageCase& c = GetParam();
    GameFixture game(c.kind);
    const int s = c.kind == kEga ? 2 : 1;
    game.Keys("wait 5 shot page.png ESC");
    OptionsScreen();
    const Png page = ReadPng(game.dir.File("page.png"));
    ASSERT_GT(page.width, 0);
    // Counts ink pixels in the space of the first two characters of a line: 8 lines high and 16
    // columns wide, 32 on EGA. Finding any is enough, so the test does not depend on the shapes of
    // the letters.
    auto ink = [&](int y) {
        int count = 0;
        for (int dy = 0; dy < 8; ++dy) {
            for (int x = 90 * s; x < 90 * s + 2 * 8 * s; ++x) {
                count += page.at(x, y + dy) == c.ink;
            }
        }
        return count;
    };
    EXPECT_GT(ink(80), 0) << "F1";
    EXPECT_EQ(ink(100) > 0, c.colours) << "F2";
    EXPECT_GT(ink(120), 0) << "F3";
    EXPECT_GT(ink(150), 0) << "ESC";
}

INSTANTIATE_TEST_SUITE_P(Displays, OptionsPageLines,
                         testing::Values(PageCase{kVga256, 52, false}, PageCase{kCga, 2, true},
                                         PageCase{kEga, 14, false}),
                         [](const auto& info) { return DisplayName(info.param.kind); });

// F3 (or "=") saves and leaves at once; ESC (or an extended key with byte 27) leaves.
struct LeaveCase {
    const char* keys;
    bool saved;
};

class LeavingOptions : public testing::TestWithParam<LeaveCase> {};

// Two presses of + bring the speed from 150 to 148. The trailing A must stay in the buffer, which
// shows that the screen closed at the key before it.
TEST_P(LeavingOptions, SavesOnlyWithF3) {
    GameFixture game(kVga256);
    game.Keys(GetParam().keys);
    OptionsScreen();
    EXPECT_EQ(BytesLeft(), "A");
    EXPECT_EQ(gameSpeed, 148) << "the changed speed holds for the run either way";
    ASSERT_EQ(game.dir.Exists("PALVEK.CFG"), GetParam().saved);
    if (GetParam().saved) {
        // The speed and then the palette index, each in two bytes with the low one first. The
        // whole-run test at the end finds 150, 0, 1, 0 after one palette change.
        EXPECT_EQ(game.dir.Read("PALVEK.CFG"), (std::vector<uint8_t>{148, 0, 0, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, LeavingOptions,
                         testing::Values(LeaveCase{"+ + F3 A", true}, LeaveCase{"+ + = A", true},
                                         LeaveCase{"+ + ESC A", false},
                                         LeaveCase{"+ + ext:27 A", false}),
                         [](const auto& info) { return NameOfKeys(info.param.keys); });

// The speed test looked at during each of its waits: brick 1 at the place of step i,
// (50 + 12 i, 30), and at no other, for gameSpeed milliseconds plus, with the sound on, the
// 5 ms of the click; afterwards all 19 places show the empty cell.
struct SpeedTestCase {
    int16_t speed;
    uint8_t sound;
};

using Shown = std::pair<uint32_t, std::vector<int>>;  // a wait's end, the steps shown

class SpeedTestTime : public testing::TestWithParam<SpeedTestCase> {};

// The listener is called during the waits of SpeedTest and notes the time together with every step
// whose place shows brick 1. A brick left behind, or one drawn early, would therefore appear as a
// second number in that entry.
TEST_P(SpeedTestTime, ShowsEachStepForItsTime) {
    constexpr int kSteps = 19;
    GameFixture game(kVga256);
    gameSpeed = GetParam().speed;
    soundOn = GetParam().sound;
    std::vector<Shown> seen;
    uint32_t start = 0;
    SpeakerListener watcher([&](uint32_t ms) {
        std::vector<int> steps;
        for (int i = 0; i < kSteps; ++i) {
            if (game.BrickDifference(50 + 12 * i, 30, 1).empty()) {
                steps.push_back(i);
            }
        }
        seen.push_back({ms - start, steps});
    });
    // The listener holds start by reference, so setting it here makes the noted times count from
    // the beginning of the test and not from the fixture's set-up.
    start = GameClockMs();
    SpeedTest();
    const uint32_t click = GetParam().sound ? 5 : 0;
    const uint32_t step = GetParam().speed + click;
    std::vector<Shown> expected;
    for (int i = 0; i < kSteps; ++i) {
        // With sound each step has two waits, the click and the pause. At speed 150 the expected
        // ends are 5, 155, 160, 310 and so on; without sound there is one wait a step, ending at
        // 150, 300 and so on.
        if (click != 0) {
            expected.push_back({i * step + click, {i}});
        }
        expected.push_back({(i + 1) * step, {i}});
    }
    EXPECT_EQ(seen, expected);
    for (int i = 0; i < kSteps; ++i) {
        EXPECT_EQ(game.BrickDifference(50 + 12 * i, 30, kEmptyCell), "") << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedTestTime,
                         testing::Values(SpeedTestCase{150, 1}, SpeedTestCase{150, 0},
                                         SpeedTestCase{50, 1}, SpeedTestCase{287, 1}),
                         [](const auto& info) {
                             return "Speed" + std::to_string(info.param.speed) +
                                    (info.param.sound != 0 ? "WithSound" : "Silent");
                         });

// The brick steps 12 pixels (x scale) a step; keys typed during the test wait for its end.
class SpeedTestSteps : public testing::TestWithParam<DisplayKind> {};

TEST_P(SpeedTestSteps, MovesTheBrickAndHandlesKeysAfterwards) {
    const DisplayKind kind = GetParam();
    GameFixture game(kind);
    const int s = kind == kEga ? 2 : 1;
    // The second shot comes 785 ms after F1. Step 5 lasts from 775 to 930 with the click and from
    // 750 to 900 without it, so it is on the screen either way. The + and ESC arrive while the
    // test still runs.
    game.Keys("F1 wait 10 shot step0.png wait 775 shot step5.png + ESC A");
    OptionsScreen();
    EXPECT_EQ(gameSpeed, 149) << "the + typed during the test is handled after it";
    EXPECT_EQ(BytesLeft(), "A");
    const uint8_t brick = FixtureBrickColour(kind, 1);
    const Png step0 = ReadPng(game.dir.File("step0.png"));
    const Png step5 = ReadPng(game.dir.File("step5.png"));
    ASSERT_GT(step0.width, 0);
    ASSERT_GT(step5.width, 0);
    EXPECT_EQ(step0.at(50 * s + 1, 31), brick);
    EXPECT_NE(step0.at(70 * s, 31), brick);
    // Step 5 stands at 50 + 12 * 5 = 110, and the place of step 4 is 98.
    EXPECT_EQ(step5.at(110 * s + 1, 31), brick);
    EXPECT_EQ(step5.at(110 * s + 12 * s, 41), brick);
    EXPECT_NE(step5.at(98 * s + 1, 31), brick) << "the last step erased";
    // The last of the 19 places is 50 + 12 * 18 = 266; it must be cleared once the test is over.
    EXPECT_EQ(game.Pixel(266 * s + 1, 31), FixtureBrickColour(kind, 0));
}

INSTANTIATE_TEST_SUITE_P(Displays, SpeedTestSteps, testing::Values(kVga256, kCga, kEga),
                         DisplayParamName);

// F2 on CGA: the preview row, then the next palette with the same pixels.
TEST(CgaPalette, FourChangesReturnToTheFirstPaletteKeepingThePixels) {
    // The colours of palette entries 1 to 3; entry 0 is not compared, hence the i + 1 below.
    const uint32_t kC0[] = {0x55FF55, 0xFF5555, 0xFFFF55};
    const uint32_t kC1[] = {0x55FFFF, 0xFF55FF, 0xFFFFFF};
    GameFixture game(kCga);
    // Each shot is named after the number of F2 presses before it. The last two presses come
    // together, so the third palette step is passed without a shot.
    game.Keys(
        "wait 5 shot p0.png F2 wait 5 shot p1.png F2 wait 5 shot p2.png F2 F2 wait 5 shot "
        "p4.png ESC");
    OptionsScreen();
    EXPECT_EQ(cgaPaletteIndex, 0);
    const Png p0 = ReadPng(game.dir.File("p0.png"));
    const Png p1 = ReadPng(game.dir.File("p1.png"));
    const Png p2 = ReadPng(game.dir.File("p2.png"));
    const Png p4 = ReadPng(game.dir.File("p4.png"));
    ASSERT_GT(p4.width, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p0.palette[i + 1], kC0[i]);
        EXPECT_EQ(p1.palette[i + 1], kC1[i]);
        EXPECT_EQ(p4.palette[i + 1], kC0[i]);
    }
    // Pixels are palette indices, so a change of palette alone leaves them equal. The preview row
    // is there from the first change on and looks the same after the others.
    EXPECT_EQ(p1.pixels, p2.pixels);
    EXPECT_EQ(p1.pixels, p4.pixels);
    // Only the preview row of bricks at (85 + 15 i, 170) is new.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool preview = y >= 170 && y < 182 && x >= 100 && x <= 217;
            if (!preview) {
                ASSERT_EQ(p1.at(x, y), p0.at(x, y)) << x << "," << y;
            }
        }
    }
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(p1.at(85 + 15 * i + 1, 171), FixtureBrickColour(kCga, i)) << "brick " << i;
    }
}

TEST(CgaPalette, FromThreeGoesToZeroAndLeavesTheDrawingColourAtThree) {
    GameFixture game(kCga);
    // Sets up the state that three changes would leave. Assigning the index switches no palette by
    // itself, so the graphics mode is set to match.
    cgaPaletteIndex = 3;
    SetGraphMode(3);
    SetColor(profile.textColor);
    game.Keys("F2 ESC");
    OptionsScreen();
    EXPECT_EQ(cgaPaletteIndex, 0);
    EXPECT_EQ(GetColor(), 3);
    EXPECT_EQ(VisibleScreen().rgb[1], 0x55FF55u) << "palette C0";
}

class NoPaletteChange : public testing::TestWithParam<DisplayKind> {};

TEST_P(NoPaletteChange, F2DoesNothingOutsideCga) {
    GameFixture game(GetParam());
    // Starts from 2 and not 0, so that a reset to the first palette would be noticed as well as a
    // step to the next.
    cgaPaletteIndex = 2;
    game.Keys("wait 5 shot before.png F2 wait 5 shot after.png ESC");
    OptionsScreen();
    EXPECT_EQ(cgaPaletteIndex, 2);
    const Png before = ReadPng(game.dir.File("before.png"));
    const Png after = ReadPng(game.dir.File("after.png"));
    ASSERT_GT(after.width, 0);
    EXPECT_EQ(before.pixels, after.pixels);
    EXPECT_EQ(before.palette, after.palette);
}

INSTANTIATE_TEST_SUITE_P(Displays, NoPaletteChange, testing::Values(kVga256, kEga),
                         DisplayParamName);

// A whole run: the title picture after a palette change is shown in the new palette.
TEST(CgaPalette, TheTitleComesBackInTheNewPaletteAndIsSaved) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    // The first F3 opens the options from the title, F2 changes the palette, and the second F3
    // saves and goes back.
    const RunResult run = RunPalvek(dir, {"--screenshot", "shot.png", "c"}, "F3 F2 F3 F4");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(dir.Read("PALVEK.CFG"), (std::vector<uint8_t>{150, 0, 1, 0}));
    const Png shot = ReadPng(dir.File("shot.png"));
    ASSERT_EQ(shot.palette.size(), 4u);
    // Entry 3 tells the palettes apart: white in C1, 0xFFFF55 in C0. The pixel checked next is an
    // index, so it keeps its value whichever palette is shown.
    EXPECT_EQ(shot.palette[3], 0xFFFFFFu) << "palette C1";
    EXPECT_EQ(shot.at(160, 100), 2) << "the fixture title picture";
}

}  // namespace
