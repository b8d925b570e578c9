// Our graphics library on the emulated CGA and EGA: block sizes and round trips, lines, bars,
// fill patterns, text justification, mode resets and pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/display_profile.h"
#include "platform/machine/bgi.h"
#include "platform/machine/memory.h"
#include "platform/machine/video.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace {

// Runs each test once on CGA and once on EGA, starting in mode 0 on a freshly reset platform. The
// parameter is also used as the driver number, so the values of kCga and kEga have to stay the
// numbers InitGraph expects.
class BgiTest : public ::testing::TestWithParam<DisplayKind> {
  protected:
    void SetUp() override {
        ResetPlatform();
        int16_t driver = GetParam();
        int16_t mode = 0;
        InitGraph(driver, mode, "");
    }
    void TearDown() override { ResetPlatform(); }

    // Looks at the visible page only: what is drawn on a hidden page does not show up here.
    static uint8_t At(int x, int y) {
        const ScreenView view = VisibleScreen();
        return view.pixels[y * view.width + x];
    }
    static std::vector<uint8_t> Screen() {
        const ScreenView view = VisibleScreen();
        return {view.pixels, view.pixels + view.width * view.height};
    }
    static int Width() { return GetMaxX() + 1; }
    static uint8_t Colours() { return GetParam() == kCga ? 4 : 16; }

    // Neighbouring pixels differ, so a shifted or mis-packed copy shows.
    static void PaintPattern() {
        for (int y = 0; y <= GetMaxY(); ++y) {
            for (int x = 0; x <= GetMaxX(); ++x) {
                // Without x / 7 a row would repeat every 4 pixels on CGA and every 16 on EGA, and
                // a copy shifted by that much would pass unnoticed.
                SetColor(static_cast<int16_t>((x * 3 + y * 5 + x / 7) % Colours()));
                // A line from a point to itself sets one pixel, provided the line style is thin;
                // paint the pattern before choosing thick lines.
                Line(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x),
                     static_cast<int16_t>(y));
            }
        }
    }
};

// The last column and row of an image that starts at 0, 0, and its expected size in each mode. A
// size of 0 means that the case is not checked in that mode.
struct SizeCase {
    int16_t x2, y2;
    uint16_t cga, ega;
};

TEST(BgiImageSize, SixBytesPlusRowsOfTwoOrFourBytesPerEightPixels) {
    const SizeCase cases[] = {
        {12, 11, 54, 102},  {24, 11, 102, 198}, {12, 12, 58, 110},        {24, 12, 110, 214},
        {48, 11, 174, 342}, {96, 11, 318, 630}, {32, 11, 126, 246},       {64, 11, 222, 438},
        {150, 50, 1944, 0}, {300, 50, 0, 7758}, {319, 199, 16006, 32006}, {639, 199, 0, 64006},
    };
    for (DisplayKind kind : {kCga, kEga}) {
        ResetPlatform();
        int16_t driver = kind;
        int16_t mode = 0;
        InitGraph(driver, mode, "");
        for (const auto& c : cases) {
            const uint16_t expected = kind == kCga ? c.cga : c.ega;
            if (expected != 0) {
                // For x2 = 12 and y2 = 11 the image is 13 pixels wide, two groups of 8, and 12
                // rows high: 6 + 12 * 2 * 2 = 54 on CGA and 6 + 12 * 2 * 4 = 102 on EGA.
                EXPECT_EQ(ImageSize(0, 0, c.x2, c.y2), expected)
                    << kind << ": " << c.x2 << "x" << c.y2;
            }
        }
    }
    ResetPlatform();
}

struct RoundTrip {
    int16_t x1, y1, x2, y2;
    int16_t putX, putY;
};

TEST_P(BgiTest, GetImageThenPutImageGivesTheSamePixelsBackAndCopiesFaithfully) {
    const int16_t right = GetMaxX();
    // Most edges lie off the 8-pixel boundaries, where packing goes wrong most easily. Single
    // rows, a single column and images that touch the right or bottom edge are included.
    const RoundTrip cases[] = {
        {3, 5, 15, 16, 101, 77},
        {1, 1, 7, 1, 250, 3},
        {5, 7, 33, 7, 0, 199},
        {0, 0, 0, 199, right, 0},
        {static_cast<int16_t>(right - 20), 180, right, 199, 9, 0},
        {17, 23, 116, 73, 131, 120},
    };
    for (const auto& c : cases) {
        PaintPattern();
        const auto before = Screen();
        MemBlock block = GetMem(ImageSize(c.x1, c.y1, c.x2, c.y2));
        GetImage(c.x1, c.y1, c.x2, c.y2, block);
        // Putting the image back where it came from must change nothing; only then is it copied to
        // the second place.
        PutImage(c.x1, c.y1, block, NormalPut);
        EXPECT_EQ(Screen(), before) << c.x1 << "," << c.y1;
        PutImage(c.putX, c.putY, block, NormalPut);
        auto expected = before;
        for (int y = c.y1; y <= c.y2; ++y) {
            for (int x = c.x1; x <= c.x2; ++x) {
                const int tx = c.putX + x - c.x1;
                const int ty = c.putY + y - c.y1;
                if (tx <= right && ty <= GetMaxY()) {
                    // The source is the screen as it was before the copy, so the expected picture
                    // holds no pixel that was itself copied.
                    expected[ty * Width() + tx] = before[y * Width() + x];
                }
            }
        }
        EXPECT_EQ(Screen(), expected) << "copy of " << c.x1 << "," << c.y1 << " to " << c.putX;
        FreeMem(block);
    }
}

TEST_P(BgiTest, ThinAndThickLines) {
    SetColor(1);
    Line(10, 10, 10, 20);
    Line(30, 10, 40, 10);
    // The thick style is three pixels wide, one on either side of the line's own column or row.
    // The checks just past both ends of the vertical line show that it grows in width and not in
    // length.
    SetLineStyle(SolidLn, 0, ThickWidth);
    Line(60, 10, 60, 20);
    Line(80, 30, 90, 30);
    for (int y = 10; y <= 20; ++y) {
        EXPECT_EQ(At(9, y), 0);
        EXPECT_EQ(At(10, y), 1);
        EXPECT_EQ(At(11, y), 0);
        EXPECT_EQ(At(59, y), 1) << "thick vertical, y " << y;
        EXPECT_EQ(At(60, y), 1);
        EXPECT_EQ(At(61, y), 1);
        EXPECT_EQ(At(58, y), 0);
        EXPECT_EQ(At(62, y), 0);
    }
    EXPECT_EQ(At(60, 9), 0);
    EXPECT_EQ(At(60, 21), 0);
    for (int x = 80; x <= 90; ++x) {
        EXPECT_EQ(At(x, 29), 1);
        EXPECT_EQ(At(x, 30), 1);
        EXPECT_EQ(At(x, 31), 1);
        EXPECT_EQ(At(x, 28), 0);
        EXPECT_EQ(At(x, 32), 0);
    }
    EXPECT_EQ(At(35, 10), 1);
    EXPECT_EQ(At(35, 11), 0);
}

TEST_P(BgiTest, BarFillsBetweenCornersInAnyOrderClippedToTheScreen) {
    const int16_t r = GetMaxX();
    const int16_t cases[][4] = {{5, 5, 10, 10}, {10, 10, 5, 5}, {10, 5, 5, 10}, {5, 10, 10, 5}};
    for (const auto& c : cases) {
        ClearDevice();
        SetFillStyle(SolidFill, 2);
        Bar(c[0], c[1], c[2], c[3]);
        int filled = 0;
        for (uint8_t p : Screen()) {
            filled += p == 2;
        }
        // Both corners belong to the bar: 5 to 10 is six pixels each way, 36 in all.
        EXPECT_EQ(filled, 36);
        EXPECT_EQ(At(5, 5), 2);
        EXPECT_EQ(At(10, 10), 2);
    }
    ClearDevice();
    // These bars rely on the fill style set in the loop above, which has to survive ClearDevice.
    Bar(-5, -5, 2, 2);
    Bar(static_cast<int16_t>(r - 1), 198, static_cast<int16_t>(r + 40), 260);
    int filled = 0;
    for (uint8_t p : Screen()) {
        filled += p == 2;
    }
    // The first bar keeps columns and rows 0 to 2, nine pixels; the second keeps the last two
    // columns and rows, four pixels.
    EXPECT_EQ(filled, 9 + 4);
    EXPECT_EQ(At(0, 1), 2);
    EXPECT_EQ(At(r, 199), 2);
    EXPECT_EQ(At(0, 3), 0) << "nothing wrapped into the next row";
}

TEST(BgiFill, TopTenPanelPatternHasHighBitLeftmostInColourEight) {
    ResetPlatform();
    int16_t driver = kEga;
    int16_t mode = 0;
    InitGraph(driver, mode, "");
    // The same bytes and colour as the EGA panel in screens/top_ten.cpp. They are written out
    // again here, so a change there has to be repeated.
    const uint8_t pattern[8] = {0xDB, 0xA5, 0x5A, 0xBD, 0xBD, 0x5A, 0xA5, 0xDB};
    SetFillPattern(pattern, 8);
    Bar(0, 0, 639, 199);
    const ScreenView view = VisibleScreen();
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            // The pattern repeats every 8 pixels both ways, with bit 7 at the left. Clear bits
            // must show colour 0, not whatever lay beneath.
            const bool set = (pattern[y % 8] >> (7 - x % 8)) & 1;
            ASSERT_EQ(view.pixels[y * 640 + x], set ? 8 : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(view.pixels[0], 8);  // 0xDB: 1101 1011
    EXPECT_EQ(view.pixels[2], 0);
    EXPECT_EQ(view.pixels[640 + 1], 0);  // 0xA5: 1010 0101
    EXPECT_EQ(view.pixels[199 * 640 + 639], 8);
    ResetPlatform();
}

TEST_P(BgiTest, RightJustifiedTextEndsAtItsPoint) {
    SetColor(1);
    SetTextJustify(RightText, TopText);
    const int16_t end = static_cast<int16_t>(GetMaxX() - 4);
    OutTextXY(end, 50, "MMMM");
    SetTextJustify(LeftText, TopText);
    OutTextXY(20, 100, "MMMM");
    int rightLeft = 1000, rightRight = -1, leftLeft = 1000, leftRight = -1;
    const ScreenView view = VisibleScreen();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < view.width; ++x) {
            if (view.pixels[y * view.width + x] != 1) {
                continue;
            }
            // Row 75 lies between the two texts, at y 50 and y 100, so it decides which text a
            // pixel belongs to.
            int& low = y < 75 ? rightLeft : leftLeft;
            int& high = y < 75 ? rightRight : leftRight;
            low = std::min(low, x);
            high = std::max(high, x);
        }
    }
    // The right-justified text takes the 32 pixels up to and including its point: the same
    // cells a left-justified text at end - 31 takes.
    ASSERT_GE(leftRight, 0);
    // A letter need not fill its 8-pixel cell, so the outermost pixels are compared as distances
    // from the start of each text's cells. On CGA the text ends at 315 and its four cells start at
    // 284.
    EXPECT_EQ(rightLeft - (end - 31), leftLeft - 20);
    EXPECT_EQ(rightRight - (end - 31), leftRight - 20);
}

TEST_P(BgiTest, SetGraphModeClearsTheScreenAndResetsTheDrawingState) {
    const uint8_t highest = GetParam() == kCga ? 3 : 15;
    SetColor(1);
    SetFillStyle(SolidFill, 2);
    Bar(0, 0, 50, 50);
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetTextJustify(RightText, TopText);
    // CGA changes to another mode, while EGA sets the mode it is already in; both must clear the
    // screen and the drawing state.
    SetGraphMode(GetParam() == kCga ? 2 : 0);
    for (uint8_t p : Screen()) {
        ASSERT_EQ(p, 0);
    }
    EXPECT_EQ(GetColor(), highest);
    // No colour or style is set from here on, so what appears shows the defaults.
    Bar(10, 10, 12, 12);
    EXPECT_EQ(At(11, 11), highest) << "solid fill in the highest colour";
    Line(30, 10, 30, 20);
    EXPECT_EQ(At(30, 15), highest);
    EXPECT_EQ(At(29, 15), 0) << "thin lines";
    OutTextXY(100, 100, "M");
    int left = 1000, top = 1000;
    const ScreenView view = VisibleScreen();
    // The window reaches left of x 100 and above y 100, so text that kept its right justification
    // would be found. The bar and the line drawn before lie outside it.
    for (int y = 90; y < 120; ++y) {
        for (int x = 80; x < 120; ++x) {
            if (view.pixels[y * view.width + x] == highest) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
        }
    }
    EXPECT_EQ(left, 100) << "left-justified";
    EXPECT_GE(top, 100) << "top-justified";
}

TEST_P(BgiTest, CgaHasOnePageEgaTwo) {
    SetFillStyle(SolidFill, 1);
    SetActivePage(1);
    Bar(0, 0, 9, 9);
    if (GetParam() == kCga) {
        EXPECT_EQ(At(5, 5), 1) << "CGA draws on its only page";
    } else {
        EXPECT_EQ(At(5, 5), 0) << "EGA draws on the hidden page";
        SetVisualPage(1);
        EXPECT_EQ(At(5, 5), 1);
        // Going back to page 0 shows that the bar drawn on page 1 left no mark there.
        SetVisualPage(0);
        SetActivePage(0);
        EXPECT_EQ(At(5, 5), 0);
    }
}

TEST_P(BgiTest, CorruptBlockHeaderIsRefused) {
    PaintPattern();
    const auto before = Screen();
    const uint32_t size = ImageSize(0, 0, 12, 11);
    // Each header claims more data than the block holds. Even 12, 12 is just one row too many: on
    // CGA it needs 58 bytes where the block has 54.
    const uint16_t headers[][2] = {
        {0xFFFF, 0xFFFF}, {12, 0xFFFF}, {0xFFFF, 11}, {12, 12}, {639, 199}};
    for (const auto& h : headers) {
        // The block is declared without the 16 spare bytes, so a read slightly past its end meets
        // 0xFF and would show up as changed pixels.
        std::vector<uint8_t> bytes(size + 16, 0xFF);
        bytes[0] = static_cast<uint8_t>(h[0]);
        bytes[1] = static_cast<uint8_t>(h[0] >> 8);
        bytes[2] = static_cast<uint8_t>(h[1]);
        bytes[3] = static_cast<uint8_t>(h[1] >> 8);
        // Only 6 by 5 pixels of the image would fit on the screen here. The size has to be judged
        // by the header, not by the part that is visible.
        PutImage(static_cast<int16_t>(GetMaxX() - 5), 195, MemBlock{bytes.data(), size}, NormalPut);
        PutImage(0, 0, MemBlock{bytes.data(), size}, NormalPut);
        EXPECT_EQ(Screen(), before) << h[0] << "x" << h[1];
    }
    std::vector<uint8_t> guarded(size + 16, 0xEE);
    // The block admits to one byte less than the image needs, though the buffer behind it is
    // larger. Not even the header may be written, so all bytes must keep 0xEE.
    MemBlock small{guarded.data(), size - 1};
    GetImage(0, 0, 12, 11, small);
    for (uint8_t b : guarded) {
        ASSERT_EQ(b, 0xEE) << "GetImage into a block one byte short writes nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, BgiTest, ::testing::Values(kCga, kEga), DisplayParamName);

}  // namespace
