// DrawLabel in the three display set-ups: the 256-colour shadow, the spaced EGA text with its
// brown shadow, and the plain CGA text in the caller's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/display_profile.h"
#include "display/text.h"
#include "display/vga.h"
#include "files/settings.h"
#include "platform/machine/bgi.h"
#include "platform/machine/video.h"
#include "support/test_support.h"

namespace {

using Point = std::pair<int, int>;
using Points = std::set<Point>;

constexpr uint8_t kBackground = 9;
constexpr int16_t kEgaShadow = 6;

// The pixels the library's 8x8 font sets for a text whose first cell starts at (x, y).
Points BgiTextPixels(int x, int y, const std::string& text) {
    Points points;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = kBgiFont8x8[static_cast<uint8_t>(text[i])];
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
                if (glyph[row] & (0x80 >> col)) {
                    points.insert({x + static_cast<int>(i) * 8 + col, y + row});
                }
            }
        }
    }
    return points;
}

Points Shifted(const Points& points, int dx) {
    Points shifted;
    for (const auto& [x, y] : points) {
        shifted.insert({x + dx, y});
    }
    return shifted;
}

// Every pixel of the visible screen that differs from the background, with its colour.
std::map<Point, uint8_t> Changed(uint8_t background) {
    const ScreenView view = VisibleScreen();
    std::map<Point, uint8_t> changed;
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

// Text in colour `text` over a shadow in colour `shadow` dx pixels to the right, where the
// shadow shows only where the text does not cover it; clipped to the screen.
std::map<Point, uint8_t> Composite(const Points& text, uint8_t colour, const Points& shadow,
                                   uint8_t shadowColour, int width, int height) {
    std::map<Point, uint8_t> expected;
    auto onScreen = [&](const Point& p) {
        return p.first >= 0 && p.first < width && p.second >= 0 && p.second < height;
    };
    for (const auto& p : shadow) {
        if (onScreen(p)) {
            expected[p] = shadowColour;
        }
    }
    for (const auto& p : text) {
        if (onScreen(p)) {
            expected[p] = colour;
        }
    }
    return expected;
}

// The pixels VgaDrawText sets for a text, read back from an otherwise empty screen.
Points VgaTextPixels(int16_t x, int16_t y, const std::string& text) {
    std::memset(frameBuffer, 0, kVgaScreenWidth * kVgaScreenHeight);
    VgaDrawText(x, y, text, 1);
    Points points;
    for (const auto& [p, colour] : Changed(0)) {
        points.insert(p);
    }
    return points;
}

class TextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatform();
        cgaPaletteIndex = 0;
    }
    void TearDown() override { ResetPlatform(); }

    static void StartBgi(DisplayKind kind, int16_t background) {
        InitBgiDisplay(kind);
        SetFillStyle(SolidFill, background);
        Bar(0, 0, GetMaxX(), GetMaxY());
    }
};

struct LabelCase {
    int16_t x, y;
    std::string text;
};

const std::vector<LabelCase> kLabels = {
    {2, 3, "SCORE"},    {100, 50, "Hallo, Welt!"}, {10, 190, "\x8E\x99\x9A gr\xE1"},
    {300, 100, "EDGE"}, {-4, 0, "ab_ c"},          {0, 195, "g"},
};

TEST_F(TextTest, VgaLabelIsTextOverAShadowOnePixelToTheRight) {
    InitVgaDisplay();
    for (const auto& c : kLabels) {
        const Points glyphs = VgaTextPixels(c.x, c.y, c.text);
        const Points shadow = VgaTextPixels(static_cast<int16_t>(c.x + 1), c.y, c.text);
        std::memset(frameBuffer, kBackground, kVgaScreenWidth * kVgaScreenHeight);
        DrawLabel(c.x, c.y, c.text);
        const auto expected = Composite(glyphs, kTextColour, shadow, kShadowColour, kVgaScreenWidth,
                                        kVgaScreenHeight);
        EXPECT_EQ(Changed(kBackground), expected) << "'" << c.text << "' at " << c.x;
    }
}

TEST_F(TextTest, VgaLabelColoursAreFiftyTwoOverSixty) {
    InitVgaDisplay();
    std::memset(frameBuffer, 0, kVgaScreenWidth * kVgaScreenHeight);
    DrawLabel(20, 20, "I");  // .###. : text at 21..23, shadow shows only at 24
    EXPECT_EQ(VgaGetPixel(21, 20), 52);
    EXPECT_EQ(VgaGetPixel(23, 20), 52);
    EXPECT_EQ(VgaGetPixel(24, 20), 60);
    EXPECT_EQ(VgaGetPixel(20, 20), 0);
    EXPECT_EQ(VgaGetPixel(25, 20), 0);
}

std::string Spaced(const std::string& text) {
    std::string spaced;
    for (char ch : text) {
        spaced += ch;
        spaced += ' ';
    }
    return spaced.substr(0, 255);
}

TEST_F(TextTest, EgaLabelIsSpacedTextInTextColourOverABrownShadowTwoPixelsRight) {
    StartBgi(kEga, kBackground);
    for (const auto& c : kLabels) {
        Bar(0, 0, GetMaxX(), GetMaxY());
        SetColor(3);
        DrawLabel(c.x, c.y, c.text);
        const Points text = BgiTextPixels(c.x, c.y, Spaced(c.text));
        const auto expected = Composite(text, static_cast<uint8_t>(profile.textColor),
                                        Shifted(text, 2), kEgaShadow, 640, 200);
        EXPECT_EQ(Changed(kBackground), expected) << "'" << c.text << "' at " << c.x;
        EXPECT_EQ(GetColor(), profile.textColor);
        SetFillStyle(SolidFill, kBackground);
    }
}

TEST_F(TextTest, EgaScoreLabelCoversEightyPixels) {
    StartBgi(kEga, kBackground);
    DrawLabel(100, 40, "SCORE");
    int left = 640;
    int right = -1;
    for (const auto& [p, colour] : Changed(kBackground)) {
        left = std::min(left, p.first);
        right = std::max(right, p.first);
    }
    const Points e = BgiTextPixels(0, 0, "E");
    int eRight = 0;
    for (const auto& [x, y] : e) {
        eRight = std::max(eRight, x);
    }
    // "S C O R E ": the E sits in the ninth cell, 64 pixels in; its shadow reaches 2 further.
    EXPECT_EQ(right, 100 + 64 + eRight + 2);
    EXPECT_LE(100, left);
    EXPECT_EQ(profile.textColor, 14);
}

TEST_F(TextTest, EgaSpacedTextIsCutAtTwoHundredFiftyFiveCharacters) {
    StartBgi(kEga, kBackground);
    // 200 characters become 400 spaced ones, cut to 255: the last cell starts at x + 254 * 8.
    const std::string text(200, 'X');
    const int16_t x = -1500;
    DrawLabel(x, 10, text);
    for (const auto& [p, colour] : Changed(kBackground)) {
        EXPECT_LT(p.first, x + 255 * 8 + 2) << "pixel at " << p.first;
    }
    EXPECT_FALSE(Changed(kBackground).empty());
}

TEST_F(TextTest, CgaLabelIsPlainTextInTheCurrentColour) {
    StartBgi(kCga, 0);
    for (int16_t colour : {1, 2, 3}) {
        for (const auto& c : kLabels) {
            Bar(0, 0, GetMaxX(), GetMaxY());
            SetColor(colour);
            DrawLabel(c.x, c.y, c.text);
            const Points text = BgiTextPixels(c.x, c.y, c.text);
            const auto expected = Composite(text, static_cast<uint8_t>(colour), {}, 0, 320, 200);
            EXPECT_EQ(Changed(0), expected) << "'" << c.text << "' colour " << colour;
            EXPECT_EQ(GetColor(), colour);
        }
    }
}

TEST_F(TextTest, UnknownDisplayKindDrawsNothing) {
    InitVgaDisplay();
    std::memset(frameBuffer, kBackground, kVgaScreenWidth * kVgaScreenHeight);
    displayKind = 2;
    DrawLabel(10, 10, "SCORE");
    displayKind = kVga256;
    EXPECT_TRUE(Changed(kBackground).empty());
}

}  // namespace
