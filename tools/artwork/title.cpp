/*
 * Paints the title picture from back to front: sky and frame, stars, logo, subtitle, heap of
 * bricks, then the menu. Each step paints straight over the last on one Surface, so the order of
 * calls in PaintTitle decides what covers what. Positions are in layout pixels, but the sky and
 * the logo are worked out for each screen pixel, which keeps their dithering fine on the wide EGA
 * screen. Colours come from the Look, and nothing is random, so equal input gives an equal
 * picture.
 */
#include "tools/artwork/title.h"

#include <array>
#include <cstdint>
#include <string>

#include "tools/artwork/bricks.h"

namespace {

// The outer border keeps the well's colour: the game takes the well background from
// pixel (4, 4) of this picture.
constexpr int kBorder = 6;
// The frame's last column and row, themselves part of the frame.
constexpr int kRight = kTitleWidth - 1 - kBorder;
constexpr int kBottom = kTitleHeight - 1 - kBorder;

// The logo: our own letters, each letter pixel a square of kLogoCell layout pixels.
constexpr int kLogoCell = 6;
constexpr int kLetterColumns = 7;
constexpr int kLetterRows = 9;
constexpr int kLogoTop = 16;
constexpr int kLogoBevel = 2;
constexpr int kLogoShadowOffset = 4;
const Bitmap kLetters[] = {
    {"######.", "#######", "##...##", "##...##", "#######", "######.", "##.....", "##.....",
     "##....."},  // P
    {"..###..", ".#####.", "##...##", "##...##", "#######", "#######", "##...##", "##...##",
     "##...##"},  // A
    {"##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "#######",
     "#######"},  // L
    {"##...##", "##...##", "##...##", "##...##", "##...##", ".##.##.", ".##.##.", "..###..",
     "..###.."},  // V
    {"#######", "#######", "##.....", "##.....", "######.", "######.", "##.....", "#######",
     "#######"},  // E
    {"##...##", "##..##.", "##.##..", "####...", "###....", "####...", "##.##..", "##..##.",
     "##...##"},  // K
};
constexpr int kLetterCount = sizeof kLetters / sizeof kLetters[0];
// Each letter takes seven columns and a gap, less the gap after the last: (6 * 8 - 1) * 6 = 282
// layout pixels.
constexpr int kLogoWidth = (kLetterCount * (kLetterColumns + 1) - 1) * kLogoCell;
constexpr int kLogoHeight = kLetterRows * kLogoCell;
constexpr int kLogoLeft = (kTitleWidth - kLogoWidth) / 2;

constexpr int kSubtitleY = kLogoTop + kLogoHeight + 9;
const std::string kSubtitle = "THE BRICK DROPPING GAME";

// A heap of landed bricks with one more on its way down, 16 columns like the well.
constexpr int kHeapColumns = 16;
constexpr int kHeapLeft = (kTitleWidth - kHeapColumns * kCellWidth) / 2;
constexpr int kHeapFloor = 134;
constexpr std::array<int, kHeapColumns> kHeapHeights = {1, 2, 3, 2, 1, 2, 2, 3,
                                                        3, 2, 1, 1, 2, 3, 2, 1};
// Kinds in painting order, column by column and from the floor up. The heap has 32 bricks and the
// list 30 kinds, so the last two bricks start the list again with 1 and 4.
constexpr int kHeapKinds[] = {1, 4, 2, 6, 3, 5, 8, 2, 1, 7, 4, 6, 3, 1, 5,
                              2, 6, 3, 5, 4, 1, 2, 6, 4, 3, 5, 1, 2, 4, 6};
constexpr int kFallingColumn = 11;
constexpr int kFallingKind = 3;
constexpr int kFallingY = 92;

constexpr int kMenuTop = 142;
constexpr int kMenuLeft = 44;
constexpr int kMenuRight = kTitleWidth - 1 - kMenuLeft;
constexpr int kMenuBottom = 184;
constexpr int kKeycapWidth = 24;
constexpr int kKeycapHeight = 14;
constexpr int kMenuColumnX[2] = {56, 172};
constexpr int kMenuRowY[2] = {148, 166};
struct MenuEntry {
    const char* key;
    const char* label;
};
constexpr MenuEntry kMenu[] = {{"F1", "HELP"}, {"F2", "PLAY"}, {"F3", "OPTIONS"}, {"F4", "QUIT"}};

constexpr int kStars = 48;
constexpr uint32_t kStarSeed = 0x50A1EC;

// A colour from a list of stops, t from 0 to 1, dithered between neighbouring stops.
uint8_t RampColour(const std::vector<uint8_t>& stops, double t, int screenX, int y) {
    // With five stops, t = 0.3 gives position 1.2: a dither from stop 1 to stop 2 with a share of
    // 0.2. The list must not be empty, since size() - 1 would wrap around.
    const double position = t * static_cast<double>(stops.size() - 1);
    const auto low = static_cast<size_t>(position);
    // Catches t = 1 and lists of one stop, where there is no next stop to read.
    if (low + 1 >= stops.size()) {
        return stops.back();
    }
    return Dither(stops[low], stops[low + 1], position - static_cast<double>(low), screenX, y);
}

void PaintSky(Surface& s, const Look& look) {
    // Covers the whole picture, border included, so anything painted on the surface before is
    // gone.
    FillRect(s, 0, 0, kTitleWidth - 1, kTitleHeight - 1, look.well);
    BevelBox(s, kBorder, kBorder, kRight, kBottom, look.frameLight, look.frameDark, look.frameDark);
    const int top = kBorder + 1;
    const int bottom = kBottom - 1;
    for (int y = top; y <= bottom; ++y) {
        const double t = static_cast<double>(y - top) / (bottom - top);
        // Runs over screen pixels and stays inside the one-pixel frame on both sides.
        for (int screenX = (kBorder + 1) * s.sx; screenX < kRight * s.sx; ++screenX) {
            PlotScreen(s, screenX, y, RampColour(look.sky, t, screenX, y));
        }
    }
}

// A fixed sprinkling of stars in the upper half: the same sky on every build.
void PaintStars(Surface& s, const Look& look) {
    uint32_t state = kStarSeed;
    auto next = [&state](int range) {
        // Unsigned arithmetic wraps around by definition, so the sequence is the same on every
        // machine. The number is taken from bit 16 up because the low bits of such a generator
        // repeat after a few steps.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < kStars; ++i) {
        // x must be drawn before y: both take from one sequence, and swapping them would move
        // every star. The ranges keep stars off the frame and y between 8 and 101.
        const int x = kBorder + 2 + next(kRight - kBorder - 4);
        const int y = kBorder + 2 + next(kHeapFloor - 40);
        // One screen pixel, so on EGA a star is half a layout pixel wide.
        PlotScreen(s, x * s.sx, y, look.star);
    }
}

// Tells whether a layout pixel belongs to a letter; the face, outline and shadow are all derived
// from it. At kLogoLeft + 50 the column is 8, which is letter 1, column 0; at kLogoLeft + 45 it is
// 7, the gap after the first letter.
bool InLogo(int x, int y) {
    const int column = (x - kLogoLeft) / kLogoCell;
    const int row = (y - kLogoTop) / kLogoCell;
    // Division rounds towards zero, so a pixel just left of or above the logo would also get
    // column or row 0; the coordinates themselves have to be compared.
    if (x < kLogoLeft || y < kLogoTop || row >= kLetterRows) {
        return false;
    }
    const int letter = column / (kLetterColumns + 1);
    const int inLetter = column % (kLetterColumns + 1);
    if (letter >= kLetterCount || inLetter == kLetterColumns) {
        return false;
    }
    return kLetters[letter][row][inLetter] == '#';
}

// True for letter pixels too, so PaintLogo asks InLogo first and what remains is a one-pixel
// outline, diagonals included.
bool NearLogo(int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (InLogo(x + dx, y + dy)) {
                return true;
            }
        }
    }
    return false;
}

// Solid letters: a drop shadow, a dark outline, a lit upper-left edge, a shaded lower-right
// edge and a face that runs from bright to deep gold.
uint8_t LogoPixel(const Look& look, int x, int y, int screenX) {
    // Expects a pixel inside a letter. Looking outwards one pixel at a time lets the nearest edge
    // win, and at equal distance light goes before dark, so a top-right corner is light.
    for (int d = 1; d <= kLogoBevel; ++d) {
        if (!InLogo(x - d, y) || !InLogo(x, y - d)) {
            return look.goldLight;
        }
        if (!InLogo(x + d, y) || !InLogo(x, y + d)) {
            return look.goldDark;
        }
    }
    const double t = static_cast<double>(y - kLogoTop) / kLogoHeight;
    return RampColour(look.gold, t, screenX, y);
}

void PaintLogo(Surface& s, const Look& look) {
    // The area is widened by one pixel for the outline and, to the right and below, by the
    // shadow's offset.
    const int top = kLogoTop - 1;
    const int bottom = kLogoTop + kLogoHeight + kLogoShadowOffset;
    for (int y = top; y <= bottom; ++y) {
        for (int x = kLogoLeft - 1; x <= kLogoLeft + kLogoWidth + kLogoShadowOffset; ++x) {
            for (int i = 0; i < s.sx; ++i) {
                const int screenX = x * s.sx + i;
                if (InLogo(x, y)) {
                    PlotScreen(s, screenX, y, LogoPixel(look, x, y, screenX));
                } else if (NearLogo(x, y)) {
                    PlotScreen(s, screenX, y, look.logoOutline);
                } else if (InLogo(x - kLogoShadowOffset, y - kLogoShadowOffset)) {
                    PlotScreen(s, screenX, y, look.logoShadow);
                }
            }
        }
    }
}

void ShadowedText(Surface& s, const Look& look, int x, int y, const std::string& text,
                  uint8_t colour) {
    // The shadow goes first, or it would cover parts of the letters.
    DrawText8(s, x + 1, y + 1, text, look.textShadow);
    DrawText8(s, x, y, text, colour);
}

void PaintHeap(Surface& s, const Look& look) {
    int next = 0;
    const int kindCount = sizeof kHeapKinds / sizeof kHeapKinds[0];
    for (int column = 0; column < kHeapColumns; ++column) {
        const int x = kHeapLeft + column * kCellWidth;
        for (int level = 0; level < kHeapHeights[column]; ++level) {
            // y is the brick's top edge, so level 0 lies one cell height above the floor and rests
            // on the line drawn last.
            const int y = kHeapFloor - (level + 1) * kCellHeight;
            PaintBrick(s, look, x, y, kHeapKinds[next++ % kindCount]);
        }
    }
    PaintBrick(s, look, kHeapLeft + kFallingColumn * kCellWidth, kFallingY, kFallingKind);
    FillRect(s, kHeapLeft - 2, kHeapFloor, kHeapLeft + kHeapColumns * kCellWidth, kHeapFloor,
             look.frameLight);
}

void PaintMenu(Surface& s, const Look& look) {
    BevelBox(s, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, look.menu.light, look.menu.fill,
             look.menu.dark);
    for (int i = 0; i < 4; ++i) {
        // Entries fill the rows from left to right: F1 and F2 above, F3 and F4 below.
        const int x = kMenuColumnX[i % 2];
        const int y = kMenuRowY[i / 2];
        BevelBox(s, x, y, x + kKeycapWidth - 1, y + kKeycapHeight - 1, look.keycap.light,
                 look.keycap.fill, look.keycap.dark);
        // A two-character key is 16 x 8 pixels, so offsets of 4 and 3 centre it on the 24 x 14
        // cap; a longer name would not fit.
        DrawText8(s, x + 4, y + 3, kMenu[i].key, look.keycap.mark);
        ShadowedText(s, look, x + kKeycapWidth + 8, y + 3, kMenu[i].label, look.text);
    }
}

}  // namespace

void PaintTitle(Surface& s, const Look& look) {
    PaintSky(s, look);
    PaintStars(s, look);
    PaintLogo(s, look);
    ShadowedText(s, look, (kTitleWidth - Text8Width(kSubtitle)) / 2, kSubtitleY, kSubtitle,
                 look.subtitle);
    PaintHeap(s, look);
    PaintMenu(s, look);
}
