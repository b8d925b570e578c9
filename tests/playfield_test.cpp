// The playing screen in the three set-ups: frame, panel, labels, number fields and the stack.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/state.h"
#include "display/display_profile.h"
#include "display/playfield.h"
#include "display/vga.h"
#include "files/images.h"
#include "platform/machine/bgi.h"
#include "platform/machine/clock.h"
#include "platform/machine/video.h"
#include "platform/run/backend.h"
#include "support/screen_reader.h"
#include "support/test_support.h"

namespace {

using Point = std::pair<int, int>;
using PixelMap = std::map<Point, uint8_t>;

// The panel uses the palette entry just below the well's colour, which DrawPlayfield picks up from
// the title picture.
constexpr uint8_t kVgaPanel = kFixtureWellColour - 1;
constexpr uint8_t kEgaPanel = 1;

// The pixels of a text as the set-up's labels show it, or, for plain text of the graphics
// library, in the given colour.
PixelMap LabelPixels(DisplayKind kind, int x, int y, const std::string& text,
                     uint8_t cgaColour = 2) {
    // The colour argument defaults to 2, the text colour the CGA test expects after DrawPlayfield.
    return TextPixels(LabelLook(SetupLetter(kind), cgaColour), x, y, text);
}

PixelMap PlainPixels(int x, int y, const std::string& text, uint8_t colour) {
    return TextPixels(PlainLook(colour), x, y, text);
}

// Checks every pixel of a rectangle: the text's pixels where it has them, else the background.
void ExpectArea(const GameFixture& game, int x1, int y1, int x2, int y2, uint8_t background,
                const PixelMap& text, const std::string& what) {
    // Both corners belong to the rectangle, so a field 33 pixels wide from x 16 is passed as 16 to
    // 48. Text pixels outside the rectangle are not looked at, and an empty map asks for plain
    // background.
    int wrong = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            const auto it = text.find({x, y});
            const uint8_t expected = it == text.end() ? background : it->second;
            // The count goes up only on a mismatch, since the right side of the && is not
            // evaluated otherwise. The first three wrong pixels are reported one by one and the
            // rest only counted, so a misplaced field does not flood the output.
            if (game.Pixel(x, y) != expected && ++wrong <= 3) {
                ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") is "
                              << int{game.Pixel(x, y)} << ", expected " << int{expected};
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

struct PixelCase {
    int x, y;
    uint8_t colour;
    const char* what;
};

// The icons of the eight kinds at x 2 (not scaled), y 12 x k, each exactly its image.
void ExpectIcons(const GameFixture& game) {
    // Kind 1 lies at y 12 and kind 8 at y 96. BrickDifference answers with an empty text when the
    // screen matches the image.
    for (int k = 1; k <= kBrickKinds; ++k) {
        EXPECT_EQ(game.BrickDifference(2, 12 * k, k), "") << "icon " << k;
    }
}

// Every number field as a fresh playfield shows it: its backdrop, blank, where the layout
// puts it (x scaled by s, backdrops 32 s + 1 and 48 s + 1 wide).
void ExpectBlankFields(const GameFixture& game, DisplayKind kind) {
    // The EGA screen is 640 pixels wide instead of 320, so x positions and widths double while y
    // stays the same.
    const int s = kind == kEga ? 2 : 1;
    const int narrow = 32 * s;
    const int wide = 48 * s;
    const uint8_t wideColour = FixtureWideBackdrop(kind);
    // The eight counters, 12 lines each, are checked as one block of 96 lines from 12 to 107. On
    // EGA it runs from x 32 to 96.
    ExpectArea(game, 16 * s, 12, 16 * s + narrow, 107, FixtureNarrowBackdrop(kind), {},
               "blank counters");
    // Fourteen row values of 12 lines each fill 12 to 179. On EGA the block runs from x 110 to
    // 206.
    ExpectArea(game, 55 * s, 12, 55 * s + wide, 179, wideColour, {}, "blank row values");
    ExpectArea(game, 0, 132, wide, 143, wideColour, {}, "blank brick total");
    ExpectArea(game, 0, 156, wide, 167, wideColour, {}, "blank bonus");
    ExpectArea(game, 0, 184, wide, 195, wideColour, {}, "blank score");
    ExpectArea(game, 55 * s, 184, 55 * s + wide, 195, wideColour, {}, "blank row total");
}

void ExpectPixels(const GameFixture& game, const std::vector<PixelCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(game.Pixel(c.x, c.y), c.colour) << c.what << " at (" << c.x << "," << c.y << ")";
    }
}

class PlayfieldVga : public ::testing::Test {
  protected:
    // The game member is built before this body runs, so the display is already set up. The title
    // picture must come before the playfield, because DrawPlayfield reads the well's colour from
    // the screen.
    PlayfieldVga() {
        ShowTitlePicture();
        DrawPlayfield();
    }
    GameFixture game{kVga256};
};

TEST_F(PlayfieldVga, WellFramePanelAndBackdropsSitWhereTheLayoutSays) {
    EXPECT_EQ(wellColor, kFixtureWellColour);
    // Most points come in pairs on either side of an edge: x 109 is frame and 110 well, 318 is
    // well and 319 frame, y 181 is frame and 182 panel. A shift of one pixel in any of these edges
    // therefore fails.
    ExpectPixels(game, {
                           {200, 100, kFixtureWellColour, "well"},
                           {110, 0, kFixtureWellColour, "well, top left"},
                           {318, 180, kFixtureWellColour, "well, bottom right"},
                           {109, 0, 24, "left frame"},
                           {109, 181, 24, "left frame foot"},
                           {319, 0, 24, "right frame"},
                           {319, 181, 24, "right frame foot"},
                           {200, 181, 24, "bottom frame"},
                           {108, 90, kVgaPanel, "panel beside the frame"},
                           {0, 0, kVgaPanel, "panel corner"},
                           {50, 60, kVgaPanel, "panel between the columns"},
                           {46, 110, kVgaPanel, "panel under the icons"},
                           {200, 182, kVgaPanel, "strip under the well"},
                           {319, 199, kVgaPanel, "strip corner"},
                           {15, 60, kVgaPanel, "right of the icons"},
                       });
    ExpectIcons(game);
    ExpectBlankFields(game, kVga256);
}

TEST_F(PlayfieldVga, LabelsAndCreditLineAreDrawnWithTheirShadows) {
    const struct {
        int16_t x, y;
        std::string text;
        uint8_t background;
    } labels[] = {
        {2, 3, "STACK", kVgaPanel},
        {2, 123, "BRICKS", kVgaPanel},
        {2, 147, "BONUS", kVgaPanel},
        {2, 175, "SCORE", kVgaPanel},
        {110, 187, "PALVEK   BY TEAM PALVEK", kVgaPanel},
    };
    for (const auto& l : labels) {
        const auto text = LabelPixels(kVga256, l.x, l.y, l.text);
        // One column beyond the last character cell is checked as well: STACK has five cells of 8
        // from x 2 to 41, and the area goes on to 42.
        const int right = l.x + 8 * static_cast<int>(l.text.size());
        ExpectArea(game, l.x, l.y, std::min(right, 319), l.y + 6, l.background, text, l.text);
    }
}

TEST_F(PlayfieldVga, EmptySlotImageIsABlankBlockOfPanelColour) {
    const MemBlock& slot = BrickImages[kEmptySlot];
    // The size is checked first and stops the test if it is wrong, as the header bytes and the
    // loop below rely on it.
    ASSERT_EQ(slot.size, 160u);
    EXPECT_EQ(slot.bytes[0], 13);
    EXPECT_EQ(slot.bytes[1], 0);
    EXPECT_EQ(slot.bytes[2], 11);
    EXPECT_EQ(slot.bytes[3], 0);
    // After the four header bytes come 156 bytes of pixels, 13 x 12, and each must be the panel's
    // colour.
    for (uint32_t i = 4; i < slot.size; ++i) {
        ASSERT_EQ(slot.bytes[i], kVgaPanel) << "byte " << i;
    }
}

// 77 is the ordinary case and gives a panel of 76. 0 has no entry below it and wraps to 255, while
// 255 gives 254.
TEST(PlayfieldVgaColours, PanelIsTheEntryBelowTheWellColourWrappingToTwoFiftyFive) {
    for (uint8_t corner : {uint8_t{0}, uint8_t{77}, uint8_t{255}}) {
        GameFixture game(kVga256);
        ShowTitlePicture();
        // This is the pixel at x 4, y 4, from which the well's colour is taken. It has to be
        // changed after the picture is shown and before the playfield is drawn, or the change
        // would be overwritten or come too late.
        frameBuffer[4 * 320 + 4] = corner;
        DrawPlayfield();
        EXPECT_EQ(wellColor, corner);
        EXPECT_EQ(game.Pixel(200, 100), corner);
        // The subtraction is done in int, so for 0 it gives -1; the cast brings it back to 255,
        // the value the pixel holds.
        EXPECT_EQ(game.Pixel(50, 60), static_cast<uint8_t>(corner - 1)) << int{corner};
        EXPECT_EQ(game.Pixel(200, 190), static_cast<uint8_t>(corner - 1)) << int{corner};
    }
}

TEST(PlayfieldCga, FrameInLineColourOnABlackPanelWithLabelsInTextColour) {
    GameFixture game(kCga);
    // The drawing colour starts at 3, so the 2 expected further down can only have been set by
    // DrawPlayfield.
    SetColor(3);
    DrawPlayfield();
    // Points on both sides of the lines are black, which proves that the frame is one pixel thick
    // and that well and panel share a colour.
    ExpectPixels(game, {
                           {109, 0, 1, "left frame"},
                           {109, 181, 1, "left frame foot"},
                           {108, 90, 0, "left of the frame: one pixel thick"},
                           {110, 90, 0, "right of the left frame"},
                           {319, 0, 1, "right frame"},
                           {318, 90, 0, "left of the right frame"},
                           {250, 181, 1, "bottom frame"},
                           {250, 180, 0, "above the bottom frame"},
                           {250, 182, 0, "strip"},
                           {50, 60, 0, "panel"},
                       });
    ExpectIcons(game);
    ExpectBlankFields(game, kCga);
    EXPECT_EQ(GetColor(), 2) << "the text colour";
    const struct {
        int16_t x, y;
        std::string text;
    } labels[] = {{2, 3, "STACK"}, {2, 123, "BRICKS"}, {2, 147, "BONUS"}, {2, 175, "SCORE"}};
    // Plain text has no shadow, so the area is exactly the character cells, 8 by 8 pixels each.
    for (const auto& l : labels) {
        const auto text = PlainPixels(l.x, l.y, l.text, 2);
        ExpectArea(game, l.x, l.y, l.x + 8 * static_cast<int>(l.text.size()) - 1, l.y + 7, 0, text,
                   l.text);
    }
    const auto credit = PlainPixels(110, 187, "PALVEK   BY TEAM PALVEK", 2);
    // The 23 characters end at x 293; the area goes on to the screen's edge to show that nothing
    // follows them.
    ExpectArea(game, 110, 187, 319, 194, 0, credit, "credit line");
}

TEST(PlayfieldEga, ThickSideFramesThinBottomBluePanel) {
    GameFixture game(kEga);
    DrawPlayfield();
    // These points surround the frame. The pixels at 216 and 220 lie just outside the left side,
    // and 636 lies just before the right one, so together with the loop below they fix the
    // thickness at exactly three.
    std::vector<PixelCase> cases = {
        {216, 90, kEgaPanel, "panel up to the frame"},
        {220, 90, 0, "well right of the left frame"},
        {636, 90, 0, "well left of the right frame"},
        {400, 181, 7, "bottom frame"},
        {400, 180, 0, "above the bottom frame"},
        {400, 182, kEgaPanel, "strip: the bottom line is one pixel"},
        {639, 199, kEgaPanel, "strip corner"},
        {29, 60, kEgaPanel, "panel between icons and counters"},
        {100, 60, kEgaPanel, "panel between counters and row values"},
        {210, 60, kEgaPanel, "panel right of the row values"},
    };
    // Adds 18 points: six columns, each at the top, in the middle and on the line of the bottom
    // frame, so the sides must reach down to y 181.
    for (int x : {217, 218, 219, 637, 638, 639}) {
        for (int y : {0, 90, 181}) {
            cases.push_back({x, y, 7, "side frame, three pixels thick"});
        }
    }
    ExpectPixels(game, cases);
    ExpectIcons(game);
    ExpectBlankFields(game, kEga);
    EXPECT_EQ(GetColor(), 14) << "the text colour";
}

TEST(PlayfieldEga, LabelsNameAndRightAlignedCreditLine) {
    GameFixture game(kEga);
    DrawPlayfield();
    const struct {
        int16_t x, y;
        std::string text;
    } labels[] = {{2, 3, "STACK"},
                  {2, 123, "BRICKS"},
                  {2, 147, "BONUS"},
                  {2, 175, "SCORE"},
                  {220, 187, "PALVEK"}};
    // Label characters are 16 pixels wide here. STACK takes 80 pixels from x 2 to 81, and the area
    // ends two columns further on, at 83.
    for (const auto& l : labels) {
        const auto text = LabelPixels(kEga, l.x, l.y, l.text);
        ExpectArea(game, l.x, l.y, l.x + 16 * static_cast<int>(l.text.size()) + 1, l.y + 7,
                   kEgaPanel, text, l.text);
    }
    // 23 characters of 8 pixels ending at 635: from 452 on, in yellow without a shadow.
    const auto text = PlainPixels(452, 187, "PALVEK   BY TEAM PALVEK", 14);
    // The area starts well before the text and ends at the screen's edge, so stray pixels on
    // either side of the line are found too.
    ExpectArea(game, 400, 187, 639, 194, kEgaPanel, text, "credit line ending at 635");
    // This part examines the expected pixels, not the screen: it confirms that the start at 452
    // really puts the last visible pixel inside the last cell, which begins at 452 + 22 x 8 = 628.
    int rightmost = 0;
    for (const auto& [p, colour] : text) {
        rightmost = std::max(rightmost, p.first);
    }
    EXPECT_LE(rightmost, 635);
    EXPECT_GT(rightmost, 627) << "the last character sits in the cell 628..635";
}

struct SlotCase {
    DisplayKind kind;
    uint8_t panel;  // 0: the file's image instead
    int cellX;      // of row 5, column 5
};

// The slot is drawn over a fresh playfield in row 5, whose top is at y 60, 12 lines to a row.
TEST(PlayfieldSlot, EmptySlotIsBarePanelExceptOnCgaWhereItIsTheFilesImage) {
    const SlotCase cases[] = {{kVga256, kVgaPanel, 176}, {kEga, kEgaPanel, 351}, {kCga, 0, 176}};
    for (const auto& c : cases) {
        GameFixture game(c.kind);
        // Only the 256-colour playfield takes its colours from the title picture, so only there
        // must the picture be shown first.
        if (c.kind == kVga256) {
            ShowTitlePicture();
        }
        DrawPlayfield();
        DrawCell(5, 5, kEmptySlot);
        // A panel of 0 marks the CGA case, where the cell must equal the image from the file and
        // no plain area is checked.
        if (c.panel == 0) {
            EXPECT_EQ(game.BrickDifference(c.cellX, 60, kEmptySlot), "");
            continue;
        }
        // The checked cell is 13 pixels wide in 256 colours, x 176 to 188, and 25 wide on EGA, x
        // 351 to 375.
        ExpectArea(game, c.cellX, 60, c.cellX + 12 * (c.kind == kEga ? 2 : 1), 71, c.panel, {},
                   "empty slot in display " + std::to_string(c.kind));
    }
}

// Number fields: the backdrop, then the value right-aligned from the text position.
struct FieldCase {
    DisplayKind kind;
    int field;  // 0 counter of kind 3, 1 row value of row 4, 2 bonus, 3 score
    int32_t value;
    std::string text;  // empty: the field stays blank
    // The width counts pixels, so the last column is backdropX + backdropWidth - 1: 16 and 33 give
    // 48.
    int backdropX, backdropY, backdropWidth;
    // Where the padded text starts, leading spaces included, and not where the first digit stands.
    int textX;
};

// The value goes into the game's own variable and the matching drawing function then reads it from
// there, so both steps are needed for anything to appear. Counters and row values are cast to 16
// bits; bonus and score take the full 32.
void SetField(int field, int32_t value) {
    switch (field) {
        case 0:
            brickCounts[3] = static_cast<int16_t>(value);
            DrawBrickCount(3);
            break;
        case 1:
            rowValues[4] = static_cast<int16_t>(value);
            DrawRowValue(4);
            break;
        case 2:
            bonus = value;
            DrawBonusField();
            break;
        default:
            score = value;
            DrawScoreField();
            break;
    }
}

uint8_t BackdropColour(DisplayKind kind, int field) {
    return field == 0 ? FixtureNarrowBackdrop(kind) : FixtureWideBackdrop(kind);
}

TEST(PlayfieldNumbers, ValuesAreRightAlignedBlankWhenNotPositiveAndCutNowhere) {
    // Counters are padded to four characters and the other fields to six; a longer number such as
    // 12345 keeps all its digits. On EGA the backdrop is twice as wide but the digits are still 8
    // pixels, so the text starts further in: row value 77 starts at 152 and its six cells end at
    // 199, inside the backdrop of 110 to 206.
    const std::vector<FieldCase> cases = {
        {kVga256, 0, 7, "   7", 16, 36, 33, 16},
        {kVga256, 0, 0, "", 16, 36, 33, 16},
        {kVga256, 0, -3, "", 16, 36, 33, 16},
        {kVga256, 0, 12345, "12345", 16, 36, 33, 16},
        {kVga256, 1, 250, "   250", 55, 48, 49, 55},
        {kVga256, 2, 1234567, "1234567", 0, 156, 49, 0},
        {kVga256, 3, 0, "", 0, 184, 49, 0},
        {kCga, 0, 42, "  42", 16, 36, 33, 16},
        {kCga, 2, 999999, "999999", 0, 156, 49, 0},
        {kCga, 3, -1, "", 0, 184, 49, 0},
        {kEga, 0, 1234, "1234", 32, 36, 65, 60},
        {kEga, 0, 5, "   5", 32, 36, 65, 60},
        {kEga, 1, 77, "    77", 110, 48, 97, 152},
        {kEga, 2, 123456, "123456", 0, 156, 97, 42},
        {kEga, 3, 0, "", 0, 184, 97, 42},
    };
    for (const auto& c : cases) {
        GameFixture game(c.kind);
        if (c.kind == kVga256) {
            ShowTitlePicture();
        }
        DrawPlayfield();
        SetField(c.field, 31);  // an old value that must be erased
        // For zero or less, the drawing must still restore the backdrop; if it simply returned,
        // the 31 would stay on the screen.
        SetField(c.field, c.value);
        // Numbers are labels in 256 colours and plain text in the number colour elsewhere:
        // 3 on CGA, blue (1) on EGA.
        const int y = c.backdropY + 3;
        // A blank field has an empty text and so an empty map, and the check below then expects
        // bare backdrop throughout.
        const PixelMap text = c.kind == kVga256 ? LabelPixels(c.kind, c.textX, y, c.text)
                              : c.kind == kCga  ? PlainPixels(c.textX, y, c.text, 3)
                                                : PlainPixels(c.textX, y, c.text, 1);
        ExpectArea(game, c.backdropX, c.backdropY, c.backdropX + c.backdropWidth - 1,
                   c.backdropY + 11, BackdropColour(c.kind, c.field), text,
                   "kind " + std::to_string(c.kind) + " field " + std::to_string(c.field) +
                       " value " + std::to_string(c.value));
    }
}

TEST(PlayfieldNumbers, FieldColoursAreLeftAsEachOperationPromises) {
    // The 256-colour display is left out, as its numbers are drawn as labels and not in a number
    // colour.
    const struct {
        DisplayKind kind;
        int16_t text, number;
    } cases[] = {{kCga, 2, 3}, {kEga, 14, 1}};
    for (const auto& c : cases) {
        GameFixture game(c.kind);
        DrawPlayfield();
        // A count above zero makes the field show a digit, so the number colour is really needed
        // before the text colour is expected back.
        brickCounts[2] = 3;
        DrawBrickCount(2);
        EXPECT_EQ(GetColor(), c.text) << c.kind;
        DrawRowValue(1);
        EXPECT_EQ(GetColor(), c.number) << c.kind;
        // The text colour is set again before each of the next two fields; otherwise the number
        // colour left by the field before would satisfy the check.
        SetColor(c.text);
        DrawBonusField();
        EXPECT_EQ(GetColor(), c.number) << c.kind;
        SetColor(c.text);
        DrawScoreField();
        EXPECT_EQ(GetColor(), c.number) << c.kind;
    }
}

// The slots at x (38 + 17 i) x 2 on EGA: 110, 144 and 178.
TEST(PlayfieldStack, DrawStackPutsAllThreeSlots) {
    GameFixture game(kEga);
    DrawPlayfield();
    // The slots are counted from 1. An empty one is put between two different bricks, so that a
    // wrong order or a skipped slot shows.
    brickStack.slots[1] = 8;
    brickStack.slots[2] = kEmptySlot;
    brickStack.slots[3] = 2;
    DrawStack();
    EXPECT_EQ(game.BrickDifference(110, 0, 8), "");
    // The middle slot covers x 144 to 168, 25 pixels, and must be bare panel, with nothing
    // reaching into it from its neighbours.
    ExpectArea(game, 144, 0, 168, 11, kEgaPanel, {}, "the empty slot");
    EXPECT_EQ(game.BrickDifference(178, 0, 2), "");
}

}  // namespace
