// The 5x7 glyph font of the 256-colour set-up, as VgaDrawChar and VgaDrawText draw it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "display/display_profile.h"
#include "display/text.h"
#include "display/vga.h"
#include "support/glyphs5x7.h"
#include "support/test_support.h"

namespace {

// Ink and paper differ, so on a frame filled with paper the count of ink pixels is exactly what
// was drawn.
constexpr uint8_t kInk = 52;
constexpr uint8_t kPaper = 7;
constexpr int kFrameBytes = kVgaScreenWidth * kVgaScreenHeight;

using Rows = std::array<const char*, 7>;

constexpr Rows kDiamond = {"..#..", ".###.", "#####", ".###.", "..#..", ".....", "....."};
constexpr Rows kBlank = {".....", ".....", ".....", ".....", ".....", ".....", "....."};

class FontTest : public ::testing::Test {
  protected:
    // The fill comes after the display is set up, so each test starts with paper on the whole
    // frame.
    void SetUp() override {
        ResetPlatform();
        InitVgaDisplay();
        std::memset(frameBuffer, kPaper, kFrameBytes);
    }
    void TearDown() override { ResetPlatform(); }

    // The 5x7 cell at (x, y) read back as rows of '#' (ink) and '.' (paper).
    static std::vector<std::string> CellAt(int x, int y) {
        // Any colour other than ink reads as paper, so a pixel drawn in a wrong colour shows up as
        // a missing one.
        std::vector<std::string> rows;
        for (int r = 0; r < 7; ++r) {
            std::string row;
            for (int c = 0; c < 5; ++c) {
                row += VgaGetPixel(static_cast<int16_t>(x + c), static_cast<int16_t>(y + r)) == kInk
                           ? '#'
                           : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }

    static std::vector<std::string> AsVector(const Rows& rows) {
        return {rows.begin(), rows.end()};
    }

    static int InkCount() {
        // Scanning the whole frame catches stray pixels that CellAt cannot see, since it reads a
        // single cell.
        int count = 0;
        for (int i = 0; i < kFrameBytes; ++i) {
            count += frameBuffer[i] == kInk;
        }
        return count;
    }
};

int SetPixels(const Rows& rows) {
    int count = 0;
    for (const char* row : rows) {
        // Every row string holds five characters; the diamond gives 1 + 3 + 5 + 3 + 1 = 13.
        count += static_cast<int>(std::count(row, row + 5, '#'));
    }
    return count;
}

// All 256 bytes: the 83 of the font table as it is written, every other byte the diamond.
TEST_F(FontTest, EveryByteIsDrawnAsTheFontTableShowsIt) {
    ASSERT_EQ(Glyphs5x7().size(), 83u);
    for (int code = 0; code < 256; ++code) {
        const Rows& rows = Glyph5x7Of(static_cast<uint8_t>(code)).rows;
        // Without a fresh fill the ink of the previous code would stay in the cell and spoil both
        // checks.
        std::memset(frameBuffer, kPaper, kFrameBytes);
        VgaDrawChar(100, 50, static_cast<uint8_t>(code), kInk);
        EXPECT_EQ(CellAt(100, 50), AsVector(rows)) << "code " << code;
        // Once the cell matches, it holds exactly SetPixels(rows) ink pixels, so a higher count
        // can only come from elsewhere on the frame.
        EXPECT_EQ(InkCount(), SetPixels(rows)) << "code " << code << " drew outside its cell";
    }
}

TEST_F(FontTest, BytesWithoutAGlyphShowTheDiamond) {
    // Capital umlauts, lower-case umlaut e, control bytes, a letter that differs only in case.
    const uint8_t codes[] = {0x8E, 0x99, 0x9A, 0x89, 0x00, 0x01, 0xFF, '#', '@', 0xDF};
    for (uint8_t code : codes) {
        std::memset(frameBuffer, kPaper, kFrameBytes);
        VgaDrawChar(10, 20, code, kInk);
        EXPECT_EQ(CellAt(10, 20), AsVector(kDiamond)) << "code " << int{code};
    }
}

TEST_F(FontTest, BlankAndUnderscoreDrawNothingButAdvanceOneCell) {
    for (const std::string gap : {" ", "_"}) {
        std::memset(frameBuffer, kPaper, kFrameBytes);
        // Characters are 8 pixels apart: the first gap is at x 40, an A at 48, two gaps at 56 and
        // 64, the second A at 72.
        VgaDrawText(40, 60, gap + "A" + gap + gap + "A", kInk);
        EXPECT_EQ(CellAt(40, 60), AsVector(kBlank)) << "'" << gap << "'";
        EXPECT_EQ(CellAt(48, 60)[0], ".###.") << "'" << gap << "'";
        EXPECT_EQ(CellAt(72, 60)[2], "#####") << "'" << gap << "'";
        // An A has 3 + 2 + 5 + 2 + 2 = 14 ink pixels, so the gaps must have added none.
        EXPECT_EQ(InkCount(), 2 * 14) << "'" << gap << "'";
    }
}

TEST_F(FontTest, EmptyTextDrawsNothing) {
    VgaDrawText(0, 0, "", kInk);
    EXPECT_EQ(InkCount(), 0);
}

TEST_F(FontTest, GlyphAtTheRightEdgeKeepsItsFirstFourColumns) {
    VgaDrawChar(316, 100, 'H', kInk);  // #...# in every body row: column 5 falls off
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(VgaGetPixel(316, static_cast<int16_t>(100 + r)), kInk) << "row " << r;
        // In a frame stored row after row, x 320 of one row is x 0 of the next, hence 101 + r for
        // a pixel of row 100 + r.
        EXPECT_EQ(VgaGetPixel(0, static_cast<int16_t>(101 + r)), kPaper) << "wrapped, row " << r;
    }
    EXPECT_EQ(VgaGetPixel(318, 102), kInk);  // the bar of row 3, columns 1..4
    EXPECT_EQ(VgaGetPixel(319, 102), kInk);
    // Five pixels of the left stroke and three of the bar, at x 317 to 319; the bar's pixel at x
    // 316 already counts in the stroke.
    EXPECT_EQ(InkCount(), 5 + 3);
}

TEST_F(FontTest, GlyphsPastTheOtherEdgesAreCutPixelByPixel) {
    // An x of -2 cuts columns 1 and 2, so column 3 lands on x 0. The three draws touch separate
    // parts of the screen and need no refill between them.
    VgaDrawChar(-2, 0, 'A', kInk);
    EXPECT_EQ(VgaGetPixel(0, 0), kInk);  // column 3 of .###.
    EXPECT_EQ(VgaGetPixel(2, 1), kInk);  // column 5 of #...#
    EXPECT_EQ(VgaGetPixel(0, 1), kPaper);
    VgaDrawChar(0, 196, 'g', kInk);  // rows 5..7 fall off the bottom
    EXPECT_EQ(VgaGetPixel(1, 197), kInk);
    EXPECT_EQ(VgaGetPixel(0, 198), kInk);
    // Rows 1 to 3 lie above the screen, so row 4, #...#, lands on y 0.
    VgaDrawChar(200, -3, 'A', kInk);  // rows 4 and 5 remain
    EXPECT_EQ(VgaGetPixel(200, 0), kInk);
    EXPECT_EQ(VgaGetPixel(201, 0), kPaper);
    EXPECT_EQ(VgaGetPixel(204, 1), kInk);
}

}  // namespace
