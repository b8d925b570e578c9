// The artwork the build paints: file sizes and block headers, the 256-colour palette and the
// colours the game draws with, bricks that stay apart in every set-up and CGA palette, the
// player's guide, and the same bytes on every build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/machine/bgi.h"
#include "platform/machine/memory.h"
#include "platform/machine/video.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kBricks = 10;
constexpr int kDistinctBricks = 9;  // 0..8 are told apart on the screen
constexpr int kPaletteBytes = 768;
constexpr int kDacMax = 63;
constexpr int kCgaPalettes = 4;
constexpr uint8_t kText = 52;
constexpr uint8_t kTextShadow = 60;

const char* const kDataFiles[] = {"PALVEK.VGA", "PALVEC.VGA", "PALVEK.CGA", "PALVEC.CGA",
                                  "PALVEK.EGA", "PALVEC.EGA", "PALVEK.DOC"};

// A file that cannot be opened comes back as an empty vector, with no error of its own.
Bytes ReadData(const std::string& name) {
    std::ifstream in(std::string(PALVEK_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Words are stored low byte first: the bytes 0x3F 0x01 give 63 + 256 = 319. The caller must make
// sure that byte at + 1 exists.
int Word(const Bytes& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

// The twelve blocks of a brick-image file, each with its byte offset and size.
struct BlockSpan {
    size_t offset;
    size_t size;
};
// The blocks lie end to end: ten bricks of equal size, the wide backdrop, the narrow one. With the
// VGA sizes 160, 592 and 400 the wide block starts at 1600, the narrow one at 2192, and it ends at
// 2592, the size of the whole file.
std::vector<BlockSpan> BrickBlocks(size_t brick, size_t wide, size_t narrow) {
    std::vector<BlockSpan> spans;
    for (int k = 0; k < kBricks; ++k) {
        spans.push_back({brick * k, brick});
    }
    spans.push_back({brick * kBricks, wide});
    spans.push_back({brick * kBricks + wide, narrow});
    return spans;
}

// The set-up a data file belongs to, by the first letter of its extension.
std::string SetupOfFile(std::string_view file) {
    return DisplayNameOfLetter(file[file.find('.') + 1]);
}

struct SetupCase {
    const char* picture;
    const char* bricks;
    size_t pictureSize;
    size_t bricksSize;
    size_t brickBlock, wideBlock, narrowBlock;
    int firstWord[3];  // brick, wide backdrop, narrow backdrop: width (VGA) or width - 1
    // The first two words of a CGA or EGA picture, its width - 1 and height - 1. A VGA picture
    // starts with the palette instead, so -1 turns the check off.
    int pictureWords[2];
};

// The sizes follow from the formats. A VGA block is 4 header bytes and one byte per pixel: 4 + 13
// * 12 = 160. CGA and EGA blocks are 6 bytes plus 2 or 4 bytes for every started group of 8 pixels
// in a row: a 13-pixel CGA brick gives 6 + 12 * 4 = 54, a 25-pixel EGA brick 6 + 12 * 16 = 198. A
// change to any block size must also be made in the file size.
const SetupCase kSetups[] = {
    {"PALVEK.VGA", "PALVEC.VGA", 64768, 2592, 160, 592, 400, {13, 49, 33}, {-1, -1}},
    {"PALVEK.CGA", "PALVEC.CGA", 16006, 840, 54, 174, 126, {12, 48, 32}, {319, 199}},
    {"PALVEK.EGA", "PALVEC.EGA", 64006, 3048, 198, 630, 438, {24, 96, 64}, {639, 199}},
};

class ArtworkFiles : public testing::TestWithParam<SetupCase> {};

TEST_P(ArtworkFiles, HaveTheirSizesAndBlockHeaders) {
    const SetupCase& c = GetParam();
    const Bytes picture = ReadData(c.picture);
    const Bytes bricks = ReadData(c.bricks);
    // The sizes are asserted, not just expected, because the header checks below index straight
    // into the bytes.
    ASSERT_EQ(picture.size(), c.pictureSize);
    ASSERT_EQ(bricks.size(), c.bricksSize);
    if (c.pictureWords[0] >= 0) {
        EXPECT_EQ(Word(picture, 0), c.pictureWords[0]);
        EXPECT_EQ(Word(picture, 2), c.pictureWords[1]);
    }
    const auto spans = BrickBlocks(c.brickBlock, c.wideBlock, c.narrowBlock);
    for (size_t i = 0; i < spans.size(); ++i) {
        // Blocks 0 to 9 share the brick's entry; block 10 takes entry 1 and block 11 entry 2.
        const int expected = c.firstWord[i < kBricks ? 0 : i - kBricks + 1];
        EXPECT_EQ(Word(bricks, spans[i].offset), expected) << "block " << i;
        // The second word is the height - 1 in all three formats, also on VGA, where the first
        // word is the full width. Each block is 12 rows high.
        EXPECT_EQ(Word(bricks, spans[i].offset + 2), 11) << "block " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySetup, ArtworkFiles, testing::ValuesIn(kSetups),
                         [](const auto& info) { return SetupOfFile(info.param.picture); });

// ---- 256 colours ----

struct Rgb {
    double r, g, b;
};

// The palette is the first 768 bytes of the VGA picture, three per colour, so colour 52 starts at
// byte 156.
Rgb DacColour(const Bytes& picture, int index) {
    return {static_cast<double>(picture[index * 3]), static_cast<double>(picture[index * 3 + 1]),
            static_cast<double>(picture[index * 3 + 2])};
}

// The weights add up to 1, so the brightness keeps the palette's own range of 0 to 63. The
// contrast limits in the tests below are on that scale.
double Luma(const Rgb& c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// Reads the pixel at x 4, y 4 of the 320-pixel-wide picture, byte 768 + 1284 = 2052 of the file.
// Taking the colour from the artwork lets the tests follow a repainted well without a constant to
// update.
uint8_t VgaWellColour(const Bytes& picture) {
    constexpr int kCornerSample = 4 * 320 + 4;
    return picture[kPaletteBytes + kCornerSample];
}

// Drops the 4 header bytes: a 160-byte brick leaves 156 pixels, 13 by 12.
Bytes VgaBlockPixels(const Bytes& file, size_t offset, size_t size) {
    return Bytes(file.begin() + static_cast<long>(offset) + 4,
                 file.begin() + static_cast<long>(offset + size));
}

// The VGA palette registers hold six bits for each of red, green and blue, so a palette painted in
// the range 0 to 255 would show wrong colours.
TEST(VgaPalette, HoldsSixBitValuesOnly) {
    const Bytes picture = ReadData("PALVEK.VGA");
    ASSERT_GE(picture.size(), static_cast<size_t>(kPaletteBytes));
    for (int i = 0; i < kPaletteBytes; ++i) {
        EXPECT_LE(picture[i], kDacMax) << "palette byte " << i;
    }
}

// Each colour index the game draws with must stand out from what it is drawn on.
TEST(VgaPalette, FixedColoursStandOutWhereTheGameDrawsThem) {
    const Bytes picture = ReadData("PALVEK.VGA");
    const int well = VgaWellColour(picture);
    struct Pair {
        int front, back;
        const char* where;
    };
    // The side panel's colour is the index just below the well's, whatever index the artwork gives
    // the well. The other numbers repeat colours of the drawing code, such as 158 and 153 from the
    // pop-up, so a colour changed there must be changed here too.
    const Pair pairs[] = {
        {kText, well - 1, "text on the side panel"},
        {kText, well, "text under the well"},
        {kText, 143, "text on the options and help screens"},
        {kText, 158, "text in the pop-up box"},
        {kText, 157, "text in the top-ten table"},
        {kText, kTextShadow, "text over its shadow"},
        {24, well, "the well frame"},
        {108, 43, "the filled against the empty speed bar"},
        {140, 143, "the options frame"},
        {153, 158, "the pop-up frame"},
        {155, 157, "the top-ten edge"},
    };
    // Only brightness is compared: two colours of different hue but equal brightness fail.
    constexpr double kMinContrast = 15.0;
    for (const Pair& p : pairs) {
        const double difference =
            std::fabs(Luma(DacColour(picture, p.front)) - Luma(DacColour(picture, p.back)));
        EXPECT_GE(difference, kMinContrast) << p.where;
    }
}

TEST(VgaPalette, KeepsTheTextColoursOutOfThePanelAndTheBackdrops) {
    const Bytes picture = ReadData("PALVEK.VGA");
    const Bytes bricks = ReadData("PALVEC.VGA");
    const int panel = VgaWellColour(picture) - 1;
    EXPECT_NE(panel, kText);
    EXPECT_NE(panel, kTextShadow);
    const auto spans = BrickBlocks(160, 592, 400);
    // Starting at kBricks skips the ten bricks and leaves the two backdrops.
    for (size_t i = kBricks; i < spans.size(); ++i) {
        const Bytes pixels = VgaBlockPixels(bricks, spans[i].offset, spans[i].size);
        std::set<uint8_t> used(pixels.begin(), pixels.end());
        EXPECT_EQ(used.count(kText), 0u) << "block " << i;
        EXPECT_EQ(used.count(kTextShadow), 0u) << "block " << i;
        // Numbers are drawn over the backdrop: its colours must leave the digits readable.
        for (uint8_t colour : used) {
            const double difference =
                std::fabs(Luma(DacColour(picture, kText)) - Luma(DacColour(picture, colour)));
            EXPECT_GE(difference, 15.0) << "block " << i << " colour " << int(colour);
        }
    }
}

// Image 0 is the empty cell and must be the well colour in each of its pixels, so that drawing it
// wipes a brick without a trace. Images 0 to 8 are then compared in pairs, 36 in all; the tenth
// brick is left out of the comparison.
TEST(VgaBricks, EmptyCellIsTheWellBackgroundAndTheOthersDiffer) {
    const Bytes picture = ReadData("PALVEK.VGA");
    const Bytes bricks = ReadData("PALVEC.VGA");
    const auto spans = BrickBlocks(160, 592, 400);
    std::vector<Bytes> images;
    for (int k = 0; k < kDistinctBricks; ++k) {
        images.push_back(VgaBlockPixels(bricks, spans[k].offset, spans[k].size));
    }
    for (uint8_t pixel : images[0]) {
        ASSERT_EQ(pixel, VgaWellColour(picture));
    }
    for (int a = 0; a < kDistinctBricks; ++a) {
        for (int b = a + 1; b < kDistinctBricks; ++b) {
            EXPECT_NE(images[a], images[b]) << "images " << a << " and " << b;
        }
    }
}

// ---- CGA and EGA, shown through the graphics library as the game shows them ----

// The colours a block shows when the game puts it on the screen in the given mode.
std::vector<uint32_t> ShownColours(const Bytes& file, BlockSpan span, int16_t driver,
                                   int16_t mode) {
    // The reset before and after keeps one call's mode and pixels from reaching the next, since
    // the graphics state is shared by the whole program.
    ResetPlatform();
    InitGraph(driver, mode, "");
    MemBlock block = GetMem(static_cast<uint32_t>(span.size));
    std::copy(file.begin() + static_cast<long>(span.offset),
              file.begin() + static_cast<long>(span.offset + span.size), block.bytes);
    PutImage(0, 0, block, NormalPut);
    // The header holds width - 1 and height - 1, so one is added to each. The block was put at 0,
    // 0, which makes the pixel loops below start at the screen's corner.
    const int width = Word(file, span.offset) + 1;
    const int height = Word(file, span.offset + 2) + 1;
    FreeMem(block);
    const ScreenView view = VisibleScreen();
    std::vector<uint32_t> colours;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Returns the displayed colours, not the pixel values, so the same brick bytes give
            // different results under different CGA palettes. The screen has to be read before the
            // final reset.
            colours.push_back(view.rgb[view.pixels[y * view.width + x]]);
        }
    }
    ResetPlatform();
    return colours;
}

struct BgiCase {
    const char* file;
    int16_t driver;
    int16_t mode;
    size_t brickBlock;
};

// The CGA bricks are one file shown four times: modes 0 to 3 of the CGA driver are the 320 by 200
// modes, each with its own palette.
const BgiCase kBgiCases[] = {
    {"PALVEC.CGA", kCgaDriver, 0, 54},  {"PALVEC.CGA", kCgaDriver, 1, 54},
    {"PALVEC.CGA", kCgaDriver, 2, 54},  {"PALVEC.CGA", kCgaDriver, 3, 54},
    {"PALVEC.EGA", kEgaDriver, 0, 198},
};

class BgiBricks : public testing::TestWithParam<BgiCase> {};

// Two bricks with different bytes could still look alike on the screen, so the shown colours are
// compared and not the file's bytes.
TEST_P(BgiBricks, EmptyCellIsBlackAndTheOthersLookDifferent) {
    const BgiCase& c = GetParam();
    const Bytes bricks = ReadData(c.file);
    std::vector<std::vector<uint32_t>> images;
    for (int k = 0; k < kDistinctBricks; ++k) {
        images.push_back(ShownColours(bricks, {c.brickBlock * k, c.brickBlock}, c.driver, c.mode));
    }
    for (uint32_t colour : images[0]) {
        ASSERT_EQ(colour, 0u);
    }
    for (int a = 0; a < kDistinctBricks; ++a) {
        for (int b = a + 1; b < kDistinctBricks; ++b) {
            EXPECT_NE(images[a], images[b]) << "images " << a << " and " << b;
        }
    }
}

// Every ordinary kind must show colour as well as a mark, in every CGA palette.
TEST_P(BgiBricks, OrdinaryBricksShowMoreThanOneColour) {
    const BgiCase& c = GetParam();
    const Bytes bricks = ReadData(c.file);
    // Bricks 1 to 6 are the ordinary kinds; 7 and 8 are not held to this rule.
    for (int k = 1; k <= 6; ++k) {
        const auto image = ShownColours(bricks, {c.brickBlock * k, c.brickBlock}, c.driver, c.mode);
        const std::set<uint32_t> used(image.begin(), image.end());
        // The limit is three different colours, with black counted when the brick contains it, so
        // one colour on a black ground is not enough.
        EXPECT_GE(used.size(), 3u) << "brick " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPalette, BgiBricks, testing::ValuesIn(kBgiCases),
                         [](const auto& info) {
                             // The mode is part of the name because the four CGA cases share one
                             // file, and the test library requires a different name for each case.
                             return SetupOfFile(info.param.file) + "Mode" +
                                    std::to_string(info.param.mode);
                         });

// ---- the guide ----

TEST(Guide, IsCodePage437WithCrLfLineEnds) {
    const Bytes doc = ReadData("PALVEK.DOC");
    ASSERT_FALSE(doc.empty());
    // Line ends are checked from both sides, so a lone line feed and a lone carriage return are
    // both reported. The assertions keep the look at the neighbouring byte inside the file when
    // such a byte comes first or last.
    for (size_t i = 0; i < doc.size(); ++i) {
        if (doc[i] == '\n') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(doc[i - 1], '\r') << "bare line feed at byte " << i;
        }
        if (doc[i] == '\r') {
            ASSERT_LT(i + 1, doc.size());
            EXPECT_EQ(doc[i + 1], '\n') << "bare carriage return at byte " << i;
        }
    }
    const std::string text(doc.begin(), doc.end());
    // The literal is split because a hex escape takes in all the hex digits that follow: unsplit,
    // the c of "ck" would be read as part of the number.
    EXPECT_NE(text.find("zur\x81"
                        "ck"),
              std::string::npos)
        << "umlauts are code page 437 bytes";
    // 0xC3 is the first byte of the German umlauts in UTF-8, so a guide saved in that encoding is
    // caught here.
    EXPECT_EQ(text.find("\xC3"), std::string::npos) << "no UTF-8 sequences";
}

TEST(Guide, NamesTheStartLettersKeysAndFiles) {
    const Bytes doc = ReadData("PALVEK.DOC");
    const std::string text(doc.begin(), doc.end());
    const char* const needed[] = {
        "PALVEK V",   "PALVEK E",   "PALVEK C",   "--headless", "SPACE",      "ESC",
        "1 2 3",      "ENTER",      "Insert",     "Delete",     "F1",         "F2",
        "F3",         "F4",         "Y",          "N",          "+",          "-",
        "PALVEK.CFG", "PALVEK.TOP", "PALVEK.VGA", "PALVEK.EGA", "PALVEK.CGA", "PALVEC.VGA",
        "PALVEC.EGA", "PALVEC.CGA"};
    for (const char* word : needed) {
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
}

// ---- the same bytes on every build ----

#ifdef PALVEK_ARTWORK_TOOL
TEST(ArtworkTool, PaintsTheSameBytesOnEveryRun) {
    // The two runs paint into separate directories, so neither can pick up the other's files.
    // Their results must match each other and also the files in the data directory, so artwork
    // changed in the tool fails here until those files are painted again.
    ScratchDir first;
    ScratchDir second;
    for (const ScratchDir* dir : {&first, &second}) {
        // The quotes keep a path with spaces in one piece when the shell splits the command.
        const std::string command =
            std::string("'") + PALVEK_ARTWORK_TOOL + "' '" + dir->path() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    for (const char* name : kDataFiles) {
        const Bytes made = first.Read(name);
        // Two empty results would also be equal, so emptiness is tested on its own.
        EXPECT_FALSE(made.empty()) << name;
        EXPECT_EQ(made, second.Read(name)) << name;
        EXPECT_EQ(made, ReadData(name)) << name;
    }
}
#endif

}  // namespace
