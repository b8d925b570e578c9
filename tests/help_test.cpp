// The German help page: its brick images, the closing key, the title put back (its texts are read
// at their places in the screens test).
#include <gtest/gtest.h>

#include <algorithm>

#include "files/images.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/video.h"
#include "platform/run/options.h"
#include "screens/help.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace {

// Returns a copy of the pixels rather than the view, so a later comparison is not disturbed by
// what is drawn in between.
std::vector<uint8_t> Screen() {
    const ScreenView view = VisibleScreen();
    return {view.pixels, view.pixels + view.width * view.height};
}

// Only x is doubled on EGA; the rows are the same in all three set-ups.
int Scale(DisplayKind kind) {
    return kind == kEga ? 2 : 1;
}

uint8_t PageColour(DisplayKind kind) {
    return kind == kVga256 ? 143 : 0;
}

// The script is queued before the page opens, since HelpScreen returns only after a key. The shot
// is taken while the page is up and SPACE then closes it, so the PNG shows the page although it is
// read afterwards.
Png ShowHelp(GameFixture& game) {
    game.Keys("wait 5 shot help.png SPACE");
    HelpScreen();
    return ReadPng(game.dir.File("help.png"));
}

class HelpPage : public testing::TestWithParam<DisplayKind> {};

TEST_P(HelpPage, ShowsTheBrickImagesBesideTheText) {
    const DisplayKind kind = GetParam();
    GameFixture game(kind);
    const Png help = ShowHelp(game);
    ASSERT_GT(help.width, 0);
    const int s = Scale(kind);
    const auto pixel = [&help](int x, int y) { return help.at(x, y); };
    for (int i = 1; i <= 8; ++i) {
        // Brick 1 starts at column 37 and brick 8 at 142; on EGA that is 74 and 284.
        const int x = (22 + 15 * i) * s;
        EXPECT_EQ(BrickDifference(kind, x, 4, i, pixel), "") << "brick " << i;
        // The probe falls between two images: for brick 1 it is column 50, with brick 2 starting
        // at 52.
        EXPECT_EQ(help.at(x + 12 * s + 1, 10), PageColour(kind)) << "gap after brick " << i;
        EXPECT_EQ(help.at(x, 3), PageColour(kind)) << "above brick " << i;
    }
    EXPECT_EQ(BrickDifference(kind, 4, 88, 8, pixel), "") << "the column eraser";
    EXPECT_EQ(BrickDifference(kind, 4, 124, 7, pixel), "") << "the troublemaker";
    EXPECT_EQ(help.at(3, 124), kind == kVga256 ? 143 : 0);
}

TEST_P(HelpPage, ClosingPutsTheTitlePictureBack) {
    const DisplayKind kind = GetParam();
    GameFixture game(kind);
    ShowTitlePicture();
    // Taken before the page is drawn, as the reference for the whole screen.
    auto title = Screen();
    ShowHelp(game);
    auto after = Screen();
    // In 256 colours the first title display puts a sample colour in the corner, and closing the
    // page does not. That one pixel is checked by itself and then made equal, so the comparison
    // below covers the rest.
    if (kind == kVga256) {
        EXPECT_EQ(after[0], 5) << "the picture as stored, without the corner sample";
        after[0] = title[0];
    }
    EXPECT_EQ(after, title);
}

INSTANTIATE_TEST_SUITE_P(Displays, HelpPage, testing::Values(kVga256, kCga, kEga),
                         DisplayParamName);

// Any key closes the page, and both bytes of an extended key are consumed.
class HelpKey : public testing::TestWithParam<const char*> {};

TEST_P(HelpKey, ClosesThePageAndIsConsumed) {
    GameFixture game(kVga256);
    // The A is a marker behind the closing key. Had only the first byte of F2 been consumed, its
    // scan code would be read here instead; had too much been consumed, no key would be left.
    game.Keys(std::string(GetParam()) + " A");
    HelpScreen();
    ASSERT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyByte(), 'A');
    EXPECT_FALSE(KeyAvailable());
}

INSTANTIATE_TEST_SUITE_P(Keys, HelpKey,
                         testing::Values("SPACE", "ESC", "F2", "LEFT", "DEL", "chr:0 chr:60",
                                         "wait 50 x"),
                         [](const auto& info) { return NameOfKeys(info.param); });

}  // namespace
