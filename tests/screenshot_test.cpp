// Screenshots: an indexed PNG in the size of the mode, holding the colour numbers and the
// palette in force.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/bgi.h"
#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/program.h"
#include "platform/machine/video.h"
#include "platform/run/keyscript.h"
#include "platform/run/screenshot.h"
#include "support/test_support.h"

namespace {

// Tests that put known pixels and palettes into the emulated machine, write them out with
// WriteScreenshot and read the PNG back to compare. Fixture tests share one machine state, which
// is reset around each of them, and one scratch directory. A test sets a mode, draws, and then
// mostly calls Shoot, whose result goes to ExpectIndexed before single pixels are looked at. The
// key script test has its pictures taken by the script instead, and the last test runs the whole
// program on fixture data.
constexpr int kPngPalette = 3;

// Scales 6-bit DAC values to bytes, rounding to the nearest through the added 31, about half of
// 63, and packs them as 0xRRGGBB. For 32 it is (8160 + 31) / 63 = 130, or 0x82.
uint32_t Widened(uint8_t r, uint8_t g, uint8_t b) {
    auto widen = [](uint8_t v) { return static_cast<uint32_t>((v * 255 + 31) / 63); };
    return widen(r) << 16 | widen(g) << 8 | widen(b);
}

class Screenshot : public testing::Test {
  protected:
    // The mode, the video memory and the palette outlive a test, so both ends reset them. The text
    // mode test relies on no earlier test's graphics screen being left.
    void SetUp() override { ResetPlatform(); }
    void TearDown() override { ResetPlatform(); }
    Png Shoot() {
        EXPECT_TRUE(WriteScreenshot(dir.File("s.png"), VisibleScreen()));
        return ReadPng(dir.File("s.png"));
    }
    // These checks don't stop the test, so a caller that indexes the palette afterwards has to
    // check its size itself.
    void ExpectIndexed(const Png& png, int width, size_t paletteSize) {
        EXPECT_EQ(png.width, width);
        EXPECT_EQ(png.height, 200);
        EXPECT_EQ(png.colourType, kPngPalette);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.palette.size(), paletteSize);
    }
    ScratchDir dir;
};

TEST_F(Screenshot, VgaHoldsTheDacWidenedAndTheColourNumbers) {
    BiosSetVideoMode(kBiosModeVga256);
    std::vector<uint8_t> dac(kDacTableBytes);
    for (int i = 0; i < 256; ++i) {
        // Each channel gets its own ramp, so swapped channels show: entry 63 is (63, 57, 0), since
        // 441 % 64 is 57.
        dac[i * 3] = static_cast<uint8_t>(i % 64);
        dac[i * 3 + 1] = static_cast<uint8_t>((i * 7) % 64);
        dac[i * 3 + 2] = static_cast<uint8_t>(63 - i % 64);
    }
    BiosSetDacBlock(0, 256, dac.data());
    for (int i = 0; i < kVgaFrameBytes; ++i) {
        // Column plus row, wrapped to a byte: the last pixel, 319 + 199 = 518, holds 6. A shifted
        // row or column changes the values.
        VgaVideoMemory()[i] = static_cast<uint8_t>(i % kVgaWidth + i / kVgaWidth);
    }
    const Png png = Shoot();
    ExpectIndexed(png, kVgaWidth, 256);
    // The size in the condition keeps a short palette from being read past its end.
    for (int i = 0; i < 256 && png.palette.size() == 256; ++i) {
        EXPECT_EQ(png.palette[i], Widened(dac[i * 3], dac[i * 3 + 1], dac[i * 3 + 2])) << i;
    }
    EXPECT_EQ(png.palette[63], 0xFFE700u);  // 63, 57, 0 widened
    for (int y = 0; y < 200; y += 7) {
        for (int x = 0; x < kVgaWidth; x += 3) {
            ASSERT_EQ(png.at(x, y), static_cast<uint8_t>(x + y)) << x << "," << y;
        }
    }
}

TEST(ScreenshotWidening, SixBitValuesSpanTheWholeByteRange) {
    EXPECT_EQ(Widened(0, 1, 63), 0x0004FFu);
    EXPECT_EQ(Widened(32, 31, 62), 0x827DFBu);
}

// Four bars in the colours 0 to 3 (or 0 to 15) across the screen.
void DrawColourBars(int colours) {
    const int width = (GetMaxX() + 1) / colours;
    for (int c = 0; c < colours; ++c) {
        SetFillStyle(SolidFill, static_cast<int16_t>(c));
        Bar(static_cast<int16_t>(c * width), 0, static_cast<int16_t>(c * width + width - 1),
            GetMaxY());
    }
}

TEST_F(Screenshot, CgaHoldsTheFourColoursOfTheActivePalette) {
    std::vector<std::vector<uint32_t>> palettes;
    for (int16_t mode = 0; mode < 4; ++mode) {
        int16_t driver = kCga;
        // InitGraph gets copies, so the loop counter stays intact whatever it does with them.
        int16_t m = mode;
        InitGraph(driver, m, "");
        DrawColourBars(4);
        const Png png = Shoot();
        ExpectIndexed(png, 320, 4);
        for (int c = 0; c < 4; ++c) {
            // The middle of each 80 pixel bar: x 40, 120, 200 and 280.
            EXPECT_EQ(png.at(c * 80 + 40, 100), c) << "mode " << mode;
        }
        palettes.push_back(png.palette);
    }
    for (size_t a = 0; a < palettes.size(); ++a) {
        for (size_t b = a + 1; b < palettes.size(); ++b) {
            EXPECT_NE(palettes[a], palettes[b]) << a << " and " << b;
        }
    }
}

TEST_F(Screenshot, EgaIs640WideWithTheSixteenColoursOfTheVisiblePage) {
    int16_t driver = kEga;
    int16_t mode = 0;
    InitGraph(driver, mode, "");
    DrawColourBars(16);
    // Page 1 is filled while page 0 stays visible, so the first shot must still show the bars and
    // not colour 9.
    SetActivePage(1);
    SetFillStyle(SolidFill, 9);
    Bar(0, 0, GetMaxX(), GetMaxY());
    Png png = Shoot();
    ExpectIndexed(png, kEgaWidth, 16);
    EXPECT_EQ(png.palette, std::vector<uint32_t>(kEgaColours.begin(), kEgaColours.end()));
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(png.at(c * 40 + 20, 50), c);
    }
    SetVisualPage(1);
    png = Shoot();
    EXPECT_EQ(png.at(20, 50), 9);
}

TEST_F(Screenshot, NoFileWhileTheProgramNeverLeftTextMode) {
    EXPECT_FALSE(WriteScreenshot(dir.File("s.png"), VisibleScreen()));
    EXPECT_FALSE(dir.Exists("s.png"));
}

TEST_F(Screenshot, BackInTextModeTheLastGraphicsScreenIsWritten) {
    BiosSetVideoMode(kBiosModeVga256);
    // Offset 321 is 1 * 320 + 1, the pixel at (1, 1).
    VgaVideoMemory()[321] = 77;
    TextMode80();
    const Png png = Shoot();
    ExpectIndexed(png, kVgaWidth, 256);
    EXPECT_EQ(png.at(1, 1), 77);
}

TEST_F(Screenshot, ShotTokenWritesTheScreenAsItIsThen) {
    BiosSetVideoMode(kBiosModeVga256);
    VgaVideoMemory()[0] = 5;
    StartKeyScript(
        ParseKeyScript("shot " + dir.File("a.png") + " wait 10 shot " + dir.File("b.png")));
    // The first shot must be taken by the time this returns, because the pixel changes to 6 right
    // after and a.png must hold 5.
    EXPECT_FALSE(KeyAvailable());
    VgaVideoMemory()[0] = 6;
    EXPECT_FALSE(dir.Exists("b.png"));
    DelayMs(10);
    EXPECT_EQ(ReadPng(dir.File("a.png")).at(0, 0), 5);
    EXPECT_EQ(ReadPng(dir.File("b.png")).at(0, 0), 6);
}

// The fixture title picture as the whole program shows it: its DAC widened, its pixels as
// stored.
TEST(ProgramScreenshot, QuitFromTheTitleShowsTheTitlePicture) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    const std::vector<uint8_t> picture = dir.Read("PALVEK.VGA");
    const RunResult r = RunPalvek(dir, {"v", "--screenshot", "s.png"}, "F4");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Png png = ReadPng(dir.File("s.png"));
    ASSERT_EQ(png.width, kVgaWidth);
    ASSERT_EQ(png.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(png.palette[i], Widened(picture[i * 3], picture[i * 3 + 1], picture[i * 3 + 2]))
            << i;
    }
    // The title shows the corner sample (4, 4) in its top-left pixel.
    EXPECT_EQ(png.at(0, 0), kFixtureWellColour);
    for (int x = 1; x < kVgaWidth; x += 13) {
        // The picture file holds the DAC table first and then the pixels row by row, so row 3
        // starts 3 * kVgaWidth bytes after the table.
        EXPECT_EQ(png.at(x, 3), picture[kDacTableBytes + 3 * kVgaWidth + x]) << x;
    }
}

}  // namespace
