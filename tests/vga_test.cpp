// The 256-colour drawing routines over the mode-13h frame buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "display/display_profile.h"
#include "display/vga.h"
#include "platform/machine/memory.h"
#include "support/test_support.h"

namespace {

using Point = std::pair<int, int>;
using Points = std::set<Point>;

// PaintPattern's values include 33 too, so PixelsOf(kInk) tells something only on a screen without
// the pattern; tests on the pattern compare whole screens.
constexpr uint8_t kInk = 33;
// One byte a pixel, row after row: 320 * 200 = 64000.
constexpr int kFrameBytes = kVgaScreenWidth * kVgaScreenHeight;

class VgaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatform();
        InitVgaDisplay();
    }
    void TearDown() override { ResetPlatform(); }

    // A copy, so a screen taken before drawing stays as it was.
    static std::vector<uint8_t> Screen() { return {frameBuffer, frameBuffer + kFrameBytes}; }

    // Every pixel of the screen that holds the colour.
    static Points PixelsOf(uint8_t colour) {
        Points points;
        for (int i = 0; i < kFrameBytes; ++i) {
            if (frameBuffer[i] == colour) {
                // The reverse of y * 320 + x: byte 321 is the point (1, 1).
                points.insert({i % kVgaScreenWidth, i / kVgaScreenWidth});
            }
        }
        return points;
    }

    // Both corners belong to the rectangle. They must come in rising order, as a swapped pair
    // gives an empty set.
    static Points Rect(int x1, int y1, int x2, int y2) {
        Points points;
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) {
                points.insert({x, y});
            }
        }
        return points;
    }

    // A screen where neighbouring pixels differ, so a shifted or wrapped copy shows.
    static void PaintPattern() {
        for (int i = 0; i < kFrameBytes; ++i) {
            // One pixel to the right adds 7 and one row down adds 320 * 7 + 3 = 2243, which is 235
            // modulo 251, so a copy off by one in either direction differs.
            frameBuffer[i] = static_cast<uint8_t>((i * 7 + i / kVgaScreenWidth * 3) % 251);
        }
    }
};

struct PixelCase {
    int16_t x;
    int16_t y;
};

TEST_F(VgaTest, PutPixelOffTheScreenChangesNothing) {
    // Several of these would land on a real pixel if only the offset were worked out: (320, 0) is
    // byte 320, the start of row 1, and (-1, 5) is byte 1599, the end of row 4. (0, 200) is the
    // first byte after the buffer.
    const PixelCase cases[] = {{320, 0}, {-1, 5}, {0, 200}, {0, -1}, {-32768, 32767}, {400, 199}};
    for (const auto& c : cases) {
        VgaPutPixel(c.x, c.y, kInk);
        EXPECT_TRUE(PixelsOf(kInk).empty()) << c.x << "," << c.y;
    }
}

TEST_F(VgaTest, PutPixelAtTheCornersWritesTheEndBytes) {
    VgaPutPixel(319, 199, kInk);
    // A second colour tells the two writes apart, so the count of kInk below must be exactly one.
    VgaPutPixel(0, 0, kInk + 1);
    EXPECT_EQ(frameBuffer[kFrameBytes - 1], kInk);
    EXPECT_EQ(frameBuffer[0], kInk + 1);
    EXPECT_EQ(VgaGetPixel(319, 199), kInk);
    EXPECT_EQ(PixelsOf(kInk).size(), 1u);
}

struct BarCase {
    int16_t x1, y1, x2, y2;
    Points expected;
};

TEST_F(VgaTest, BarFillsBetweenCornersInAnyOrderAndClipsToTheScreen) {
    const Points square = Rect(5, 5, 10, 10);
    // The same square from each of its four corner orders, then bars cut at the top left and
    // bottom right, then a single pixel.
    const std::vector<BarCase> cases = {
        {5, 5, 10, 10, square},           {10, 10, 5, 5, square},
        {5, 10, 10, 5, square},           {10, 5, 5, 10, square},
        {-5, -5, 2, 2, Rect(0, 0, 2, 2)}, {317, 198, 325, 205, Rect(317, 198, 319, 199)},
        {7, 7, 7, 7, Rect(7, 7, 7, 7)},
    };
    for (const auto& c : cases) {
        std::memset(frameBuffer, 0, kFrameBytes);
        VgaBar(c.x1, c.y1, c.x2, c.y2, kInk);
        EXPECT_EQ(PixelsOf(kInk), c.expected) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
}

struct LineCase {
    int16_t x1, y1, x2, y2;
    Points expected;
};

TEST_F(VgaTest, LineSetsExactlyTheStepsOfItsErrorTerm) {
    // The steep line is not the flat one with x and y exchanged: (0,0)-(5,2) has (1,0), but
    // (0,0)-(2,5) has (1,1) where the exchange would give (0,1). In (0,0)-(6,1) the step comes at
    // x = 3, exactly half way. A change to the error term's start or comparison shows up here.
    const std::vector<LineCase> cases = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 2, 5, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {0, 0, 6, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},
        {9, 9, 9, 9, {{9, 9}}},
        {4, 2, 4, 6, Rect(4, 2, 4, 6)},
        {8, 3, 2, 3, Rect(2, 3, 8, 3)},
        // Only the pixels on the screen are drawn; the line itself runs on unchanged.
        {-3, 0, 2, 0, Rect(0, 0, 2, 0)},
    };
    for (const auto& c : cases) {
        std::memset(frameBuffer, 0, kFrameBytes);
        VgaLine(c.x1, c.y1, c.x2, c.y2, kInk);
        EXPECT_EQ(PixelsOf(kInk), c.expected) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
}

TEST_F(VgaTest, LineEndsAtItsEndPointWithOnePixelPerMajorStep) {
    // Flat, steep and 45-degree lines in different directions, one of them also drawn backwards.
    // All lie wholly on the screen, so clipping takes no pixel from the count.
    const int16_t ends[][4] = {{10, 10, 100, 37}, {100, 37, 10, 10}, {50, 190, 53, 2},
                               {300, 5, 1, 6},    {20, 100, 120, 0}, {160, 100, 60, 199},
                               {0, 0, 319, 199},  {319, 0, 0, 199}};
    for (const auto& e : ends) {
        std::memset(frameBuffer, 0, kFrameBytes);
        VgaLine(e[0], e[1], e[2], e[3], kInk);
        const Points drawn = PixelsOf(kInk);
        // The longer of the two distances, plus one for the starting pixel: (10,10) to (100,37)
        // goes 90 across and 27 down, so 91 pixels. Fewer would mean a gap, more a doubled step.
        const size_t steps = std::max(std::abs(e[2] - e[0]), std::abs(e[3] - e[1])) + 1;
        EXPECT_EQ(drawn.size(), steps) << e[0] << "," << e[1] << "->" << e[2] << "," << e[3];
        EXPECT_TRUE(drawn.contains({e[0], e[1]}));
        EXPECT_TRUE(drawn.contains({e[2], e[3]}));
    }
}

TEST_F(VgaTest, RectangleOfTheWholeScreenDrawsOnlyTheBorder) {
    VgaRectangle(0, 0, 319, 199, kInk);
    // The loops insert the corners twice, which a set keeps once.
    Points border;
    for (int x = 0; x <= 319; ++x) {
        border.insert({x, 0});
        border.insert({x, 199});
    }
    for (int y = 0; y <= 199; ++y) {
        border.insert({0, y});
        border.insert({319, y});
    }
    EXPECT_EQ(PixelsOf(kInk), border);
}

struct SizeCase {
    int16_t x2, y2;
    uint16_t bytes;
};

TEST_F(VgaTest, ImageSizeIsWidthTimesHeightPlusTheHeader) {
    // The far corner is included and the header takes 4 bytes: 0..12 by 0..11 is 13 * 12 + 4 =
    // 160, and a single pixel needs 5.
    const SizeCase cases[] = {{12, 11, 160}, {12, 12, 173},   {48, 11, 592},
                              {32, 11, 400}, {150, 50, 7705}, {0, 0, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(VgaImageSize(0, 0, c.x2, c.y2), c.bytes) << c.x2 << "," << c.y2;
    }
    // The same 13 by 12 rectangle away from the origin: only the differences count.
    EXPECT_EQ(VgaImageSize(100, 50, 112, 61), 160);
}

TEST_F(VgaTest, GetImageWritesTheHeaderAndTheRowsOfTheRectangle) {
    PaintPattern();
    std::vector<uint8_t> bytes(200, 0xEE);
    // The block owns 160 of the 200 bytes; the rest keep 0xEE unless something is written past its
    // end.
    MemBlock block{bytes.data(), 160};
    VgaGetImage(0, 0, 12, 11, block);
    // Two words, low byte first. The width is stored as it is, 13, but the height as one less, 11
    // for 12 rows.
    EXPECT_EQ(bytes[0], 0x0D);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0x0B);
    EXPECT_EQ(bytes[3], 0x00);
    for (int r = 0; r < 12; ++r) {
        for (int c = 0; c < 13; ++c) {
            // The rows follow the header without padding, so the pixel (c, r) is at 4 + r * 13 +
            // c.
            ASSERT_EQ(bytes[4 + r * 13 + c], VgaGetPixel(c, r)) << c << "," << r;
        }
    }
    for (size_t i = 160; i < bytes.size(); ++i) {
        EXPECT_EQ(bytes[i], 0xEE) << "byte " << i << " past the block";
    }
}

struct RoundTripCase {
    uint16_t x1, y1, x2, y2;
    uint16_t putX, putY;
};

TEST_F(VgaTest, PutImageBringsBackWhatGetImageTook) {
    // An ordinary block, a full row, a full column, one from the bottom right corner and a large
    // one. Each target has room for the whole block, so nothing is clipped.
    const RoundTripCase cases[] = {
        {37, 21, 49, 40, 200, 150}, {0, 0, 319, 0, 0, 199},    {0, 0, 0, 199, 319, 0},
        {300, 180, 319, 199, 0, 0}, {1, 1, 150, 51, 168, 148},
    };
    for (const auto& c : cases) {
        PaintPattern();
        const auto before = Screen();
        const uint16_t w = c.x2 - c.x1 + 1;
        const uint16_t h = c.y2 - c.y1 + 1;
        MemBlock block = GetMem(VgaImageSize(c.x1, c.y1, c.x2, c.y2));
        VgaGetImage(c.x1, c.y1, c.x2, c.y2, block);
        // Putting the block back must leave the screen as it was, which lets the second copy be
        // checked against the same earlier screen.
        VgaPutImage(c.x1, c.y1, block);
        EXPECT_EQ(Screen(), before) << "put back at its own corner " << c.x1 << "," << c.y1;
        VgaPutImage(c.putX, c.putY, block);
        auto expected = before;
        for (int r = 0; r < h; ++r) {
            for (int col = 0; col < w; ++col) {
                expected[(c.putY + r) * kVgaScreenWidth + c.putX + col] =
                    before[(c.y1 + r) * kVgaScreenWidth + c.x1 + col];
            }
        }
        EXPECT_EQ(Screen(), expected) << "copied to " << c.putX << "," << c.putY;
        FreeMem(block);
    }
}

TEST_F(VgaTest, BlockWithHeightWordZeroHoldsOneRow) {
    PaintPattern();
    const auto before = Screen();
    // Width 3 and height word 0, which means one row, so 4 header bytes and 3 pixels are the whole
    // block.
    std::vector<uint8_t> bytes = {3, 0, 0, 0, kInk, kInk, kInk};
    VgaPutImage(10, 10, MemBlock{bytes.data(), static_cast<uint32_t>(bytes.size())});
    auto expected = before;
    for (int x = 10; x < 13; ++x) {
        expected[10 * kVgaScreenWidth + x] = kInk;
    }
    EXPECT_EQ(Screen(), expected);
}

// A block from a file may carry any header words: it must never be drawn beyond its own
// bytes, and never past the screen into the next row or outside the frame buffer.
struct CorruptCase {
    uint16_t widthWord, heightWord;
    uint16_t x, y;
};

TEST_F(VgaTest, CorruptBlockHeaderWritesNothingOutsideBlockOrScreen) {
    // 160 bytes leave 156 for pixels, which is 13 by 12. Height word 12 means 13 rows, or 169
    // pixels, and width 160 is too much for even one row. 0xFFFF stands for 65536 rows, a count
    // that does not fit in 16 bits. A width of 0 names no pixel at all.
    const CorruptCase cases[] = {
        {0xFFFF, 0xFFFF, 319, 199}, {0xFFFF, 0, 0, 0}, {13, 0xFFFF, 0, 0}, {13, 12, 0, 0},
        {160, 0, 319, 199},         {0, 0xFFFF, 5, 5},
    };
    for (const auto& c : cases) {
        PaintPattern();
        const auto before = Screen();
        // All ink, so that even a partly drawn block would change the screen.
        std::vector<uint8_t> bytes(160, kInk);
        bytes[0] = static_cast<uint8_t>(c.widthWord);
        bytes[1] = static_cast<uint8_t>(c.widthWord >> 8);
        bytes[2] = static_cast<uint8_t>(c.heightWord);
        bytes[3] = static_cast<uint8_t>(c.heightWord >> 8);
        VgaPutImage(c.x, c.y, MemBlock{bytes.data(), static_cast<uint32_t>(bytes.size())});
        // The header claims more pixels than the 156 bytes behind it, so nothing is drawn.
        EXPECT_EQ(Screen(), before) << c.widthWord << "x" << c.heightWord;
    }
}

TEST_F(VgaTest, BlockReachingPastTheBottomRightCornerIsCutAtTheScreenEdge) {
    PaintPattern();
    const auto before = Screen();
    std::vector<uint8_t> bytes(VgaImageSize(0, 0, 12, 11), kInk);
    // This header agrees with the size of its block, so the picture is cut and not refused: of 13
    // columns and 12 rows, 5 of each fit from (315, 195).
    bytes[0] = 13;
    bytes[1] = 0;
    bytes[2] = 11;
    bytes[3] = 0;
    VgaPutImage(315, 195, MemBlock{bytes.data(), static_cast<uint32_t>(bytes.size())});
    auto expected = before;
    for (int y = 195; y <= 199; ++y) {
        for (int x = 315; x <= 319; ++x) {
            expected[y * kVgaScreenWidth + x] = kInk;
        }
    }
    EXPECT_EQ(Screen(), expected);
}

TEST_F(VgaTest, GetImageIntoTooSmallBlockLeavesTheBytesAfterItAlone) {
    PaintPattern();
    std::vector<uint8_t> bytes(400, 0xEE);
    // The rectangle needs 160 bytes but the block admits to 100. The vector is longer than both,
    // so a write past the block lands where the loop can see it.
    MemBlock block{bytes.data(), 100};
    VgaGetImage(0, 0, 12, 11, block);
    for (size_t i = 100; i < bytes.size(); ++i) {
        ASSERT_EQ(bytes[i], 0xEE) << "byte " << i;
    }
}

TEST_F(VgaTest, GetImageOfRectangleLeavingTheScreenReadsNothingOutsideIt) {
    PaintPattern();
    // 16 spare bytes behind the block show a write past its end.
    std::vector<uint8_t> bytes(VgaImageSize(0, 0, 12, 11) + 16, 0xEE);
    MemBlock block{bytes.data(), VgaImageSize(0, 0, 12, 11)};
    VgaGetImage(315, 195, 327, 206, block);
    EXPECT_EQ(bytes[4], VgaGetPixel(315, 195));
    // Column 319 is the last on the screen and the fifth of the rectangle, so it is the fifth byte
    // after the header. What is stored for the columns beyond it is not checked.
    EXPECT_EQ(bytes[4 + 4], VgaGetPixel(319, 195));
    for (size_t i = block.size; i < bytes.size(); ++i) {
        ASSERT_EQ(bytes[i], 0xEE) << "byte " << i;
    }
}

}  // namespace
