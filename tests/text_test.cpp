// DrawLabel in the three display set-ups: the 256-colour shadow, the spaced EGA text with its
// brown shadow, and the plain CGA text in the caller's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "display/display_profile.h"
#include "display/text.h"
#include "display/vga.h"
#include "files/settings.h"
#include "platform/machine/bgi.h"
#include "platform/machine/video.h"
#include "support/screen_reader.h"
#include "support/test_support.h"

namespace {

// Must differ from the colours a label draws, such as 52 and 60 on VGA or 14 on EGA: Changed
// cannot see a pixel drawn in the background colour.
constexpr uint8_t kBackground = 9;

// Every pixel of the visible screen that differs from the background, with its colour.
PixelColours Changed(uint8_t background) {
    const ScreenView view = VisibleScreen();
    PixelColours changed;
    for (int y = 0; y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            const uint8_t c = view.pixels[y * view.width + x];
            if (c != background) {
                changed[{x, y}] = c;
            }
        }
    }
    return changed;
}

// The pixels of a text of that look that fall on a screen of the size.
PixelColours OnScreen(const TextLook& look, int x, int y, const std::string& text, int width,
                      int height) {
    PixelColours visible;
    // TextPixels also gives places off the screen, for labels that start at x = -4 or run past the
    // right edge; those must be dropped before comparing with what was drawn.
    for (const auto& [p, colour] : TextPixels(look, x, y, text)) {
        if (p.first >= 0 && p.first < width && p.second >= 0 && p.second < height) {
            visible[p] = colour;
        }
    }
    return visible;
}

class TextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatform();
        // StartBgi hands this to InitBgiDisplay, so each test starts from the same palette.
        cgaPaletteIndex = 0;
    }
    void TearDown() override { ResetPlatform(); }

    static void StartBgi(DisplayKind kind, int16_t background) {
        InitBgiDisplay(kind, cgaPaletteIndex);
        // The fill style stays set after this, and the tests' own Bar calls rely on it to clear
        // the screen again.
        SetFillStyle(SolidFill, background);
        Bar(0, 0, GetMaxX(), GetMaxY());
    }
};

struct LabelCase {
    int16_t x, y;
    std::string text;
};

// Besides ordinary places these cover both side edges, the bottom rows and characters above 127.
// "EDGE" at 300 needs 32 pixels, so it is cut on a 320-pixel screen but fits on the 640-pixel one.
const std::vector<LabelCase> kLabels = {
    {2, 3, "SCORE"},    {100, 50, "Hallo, Welt!"}, {10, 190, "\x8E\x99\x9A gr\xE1"},
    {300, 100, "EDGE"}, {-4, 0, "ab_ c"},          {0, 195, "g"},
};

TEST_F(TextTest, VgaLabelIsTextOverAShadowOnePixelToTheRight) {
    InitVgaDisplay();
    for (const auto& c : kLabels) {
        std::memset(frameBuffer, kBackground, kVgaScreenWidth * kVgaScreenHeight);
        DrawLabel(c.x, c.y, c.text);
        EXPECT_EQ(Changed(kBackground), OnScreen(LabelLook('V', 0), c.x, c.y, c.text, 320, 200))
            << "'" << c.text << "' at " << c.x;
    }
}

TEST_F(TextTest, VgaLabelColoursAreFiftyTwoOverSixty) {
    InitVgaDisplay();
    std::memset(frameBuffer, 0, kVgaScreenWidth * kVgaScreenHeight);
    DrawLabel(20, 20, "I");  // .###. : text at 21..23, shadow shows only at 24
    EXPECT_EQ(VgaGetPixel(21, 20), 52);
    EXPECT_EQ(VgaGetPixel(23, 20), 52);
    // The shadow of 21..23 is 22..24, and the text drawn over it hides all but the last pixel.
    EXPECT_EQ(VgaGetPixel(24, 20), 60);
    EXPECT_EQ(VgaGetPixel(20, 20), 0);
    EXPECT_EQ(VgaGetPixel(25, 20), 0);
}

TEST_F(TextTest, EgaLabelIsSpacedTextInTextColourOverABrownShadowTwoPixelsRight) {
    StartBgi(kEga, kBackground);
    for (const auto& c : kLabels) {
        Bar(0, 0, GetMaxX(), GetMaxY());
        // A colour other than 14, so the check below shows that DrawLabel sets its own text colour
        // and leaves it set.
        SetColor(3);
        DrawLabel(c.x, c.y, c.text);
        EXPECT_EQ(Changed(kBackground), OnScreen(LabelLook('E', 0), c.x, c.y, c.text, 640, 200))
            << "'" << c.text << "' at " << c.x;
        EXPECT_EQ(GetColor(), 14) << "the text colour";
        // The Bar at the top of the loop must clear with the background colour whatever fill style
        // DrawLabel left.
        SetFillStyle(SolidFill, kBackground);
    }
}

// Five characters with a space after each make ten cells of 8 pixels, which is 80.
TEST_F(TextTest, EgaScoreLabelCoversEightyPixels) {
    StartBgi(kEga, kBackground);
    DrawLabel(100, 40, "SCORE");
    // Both start outside the screen on the wrong side, so the first pixel replaces them and an
    // empty screen fails the check on the right edge.
    int left = 640;
    int right = -1;
    for (const auto& [p, colour] : Changed(kBackground)) {
        left = std::min(left, p.first);
        right = std::max(right, p.first);
    }
    // The E's rightmost pixel is measured from its glyph, as a letter need not fill its cell.
    int eRight = 0;
    for (const auto& [p, colour] : TextPixels(PlainLook(1), 0, 0, "E")) {
        eRight = std::max(eRight, p.first);
    }
    // "S C O R E ": the E sits in the ninth cell, 64 pixels in; its shadow reaches 2 further.
    EXPECT_EQ(right, 100 + 64 + eRight + 2);
    EXPECT_LE(100, left);
}

TEST_F(TextTest, EgaSpacedTextIsCutAtTwoHundredFiftyFiveCharacters) {
    StartBgi(kEga, kBackground);
    // 200 characters become 400 spaced ones, cut to 255: the last cell starts at x + 254 * 8.
    const std::string text(200, 'X');
    // Chosen so that the cut shows on the screen: 255 cells end at -1500 + 2040 = 540, or 542 with
    // the shadow, while 400 cells would run to 1700 and reach the right edge at 640.
    const int16_t x = -1500;
    DrawLabel(x, 10, text);
    for (const auto& [p, colour] : Changed(kBackground)) {
        EXPECT_LT(p.first, x + 255 * 8 + 2) << "pixel at " << p.first;
    }
    // The loop above passes when nothing is drawn, so this makes sure some of the text was.
    EXPECT_FALSE(Changed(kBackground).empty());
}

TEST_F(TextTest, CgaLabelIsPlainTextInTheCurrentColour) {
    StartBgi(kCga, 0);
    // Colour 0 is left out because it is the background here and would not show.
    for (int16_t colour : {1, 2, 3}) {
        for (const auto& c : kLabels) {
            Bar(0, 0, GetMaxX(), GetMaxY());
            SetColor(colour);
            DrawLabel(c.x, c.y, c.text);
            EXPECT_EQ(Changed(0),
                      OnScreen(PlainLook(static_cast<uint8_t>(colour)), c.x, c.y, c.text, 320, 200))
                << "'" << c.text << "' colour " << colour;
            EXPECT_EQ(GetColor(), colour);
        }
    }
}

TEST_F(TextTest, UnknownDisplayKindDrawsNothing) {
    InitVgaDisplay();
    std::memset(frameBuffer, kBackground, kVgaScreenWidth * kVgaScreenHeight);
    displayKind = 2;
    DrawLabel(10, 10, "SCORE");
    // Set back before the screen is read, so that only DrawLabel runs under the unknown kind.
    displayKind = kVga256;
    EXPECT_TRUE(Changed(kBackground).empty());
}

}  // namespace
