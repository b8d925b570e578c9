/*
 * Builds the colour tables of the artwork: a Look for each display set-up, and the 768-byte
 * palette that gives the 256-colour indices their colours. LookOf makes all three looks on its
 * first call and then hands out references to them, while VgaPalette computes its array afresh on
 * each call. The VGA look and the palette meet only in the index constants: the look says where an
 * index is used, the palette what it shows, so a new index needs an entry in both. The CGA and EGA
 * looks hold the adapter's own colour numbers and do not touch the palette.
 */
#include "tools/artwork/looks.h"

namespace {

// Levels run from 0 to 63, as the DAC takes them, not from 0 to 255.
struct Rgb {
    uint8_t r, g, b;
};

constexpr int kPaletteEntries = 256;
constexpr int kDacMax = 63;
constexpr int kEgaEntries = 16;
constexpr int kRampSteps = 16;

// Ramps and private colours of the 256-colour artwork.
constexpr uint8_t kSkyRamp = 64;
constexpr uint8_t kGoldRamp = 80;
constexpr uint8_t kGoldLight = 96;
constexpr uint8_t kGoldDark = 97;
constexpr uint8_t kLogoShadow = 98;
constexpr uint8_t kFrameLight = 99;
constexpr uint8_t kFrameDark = 100;
constexpr uint8_t kMenuColours = 101;    // light, fill, dark
constexpr uint8_t kKeycapColours = 104;  // light, fill, dark, mark
// 108 is passed over because kVgaSpeedFilled has it.
constexpr uint8_t kSubtitle = 109;
constexpr uint8_t kStar = 110;
constexpr uint8_t kBackdropColours = 112;  // top-left edge, fill, bottom-right edge
// Eight kinds of four shades take 160 to 191, so kHazard is the first index free after them.
constexpr uint8_t kBrickColours = 160;     // four a kind from kind 1 on
constexpr uint8_t kHazard = 192;
constexpr uint8_t kSlotFrame = 193;

// These become palette entries 0 to 15. Number 6 has its green halved from 42 to 21, which makes
// it brown instead of dark yellow.
constexpr Rgb kEgaRgb[kEgaEntries] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// Light edge, face, dark edge and mark of the eight brick kinds, 1 first.
constexpr Rgb kBrickRgb[8][4] = {
    {{63, 34, 30}, {50, 8, 8}, {26, 2, 2}, {24, 0, 0}},      // red
    {{36, 62, 34}, {10, 44, 12}, {2, 20, 4}, {0, 18, 2}},    // green
    {{34, 44, 63}, {12, 22, 58}, {2, 6, 30}, {0, 4, 24}},    // blue
    {{63, 63, 40}, {60, 50, 6}, {36, 26, 0}, {34, 20, 0}},   // yellow
    {{63, 36, 63}, {48, 10, 50}, {24, 2, 26}, {22, 0, 24}},  // magenta
    {{36, 63, 63}, {8, 46, 52}, {2, 22, 28}, {0, 18, 24}},   // cyan
    {{28, 26, 30}, {8, 6, 10}, {4, 3, 6}, {63, 63, 56}},     // troublemaker
    {{63, 63, 63}, {44, 46, 50}, {22, 24, 30}, {56, 6, 4}},  // column eraser
};

struct FixedColour {
    uint8_t index;
    Rgb rgb;
};

// Every colour index the game draws with on its own, and the colours of the artwork.
constexpr FixedColour kFixed[] = {
    {kVgaWellFrame, {44, 48, 58}},
    {kVgaSpeedEmpty, {20, 6, 8}},
    {kVgaText, {63, 57, 20}},
    {kVgaTextShadow, {3, 3, 8}},
    {kVgaSpeedFilled, {14, 54, 18}},
    {kVgaOptionsFrame, {40, 36, 56}},
    {kVgaOptionsBackground, {10, 6, 22}},
    {kVgaPopupEdge, {63, 44, 16}},
    {kVgaTopTenEdge, {20, 50, 56}},
    {kVgaPopupInnerEdge, {40, 18, 6}},
    {kVgaTopTenFill, {4, 14, 22}},
    {kVgaPopupFill, {30, 6, 10}},
    {kVgaWell, {2, 2, 9}},
    {kVgaPanel, {12, 14, 27}},
    {kGoldLight, {63, 63, 56}},
    {kGoldDark, {30, 10, 0}},
    {kLogoShadow, {0, 0, 3}},
    {kFrameLight, {36, 36, 52}},
    {kFrameDark, {4, 4, 12}},
    {kMenuColours, {30, 26, 48}},
    {kMenuColours + 1, {14, 10, 30}},
    {kMenuColours + 2, {4, 2, 12}},
    {kKeycapColours, {60, 60, 63}},
    {kKeycapColours + 1, {42, 42, 48}},
    {kKeycapColours + 2, {18, 18, 24}},
    {kKeycapColours + 3, {6, 6, 14}},
    {kSubtitle, {30, 54, 63}},
    {kStar, {52, 52, 63}},
    {kBackdropColours, {0, 0, 4}},
    {kBackdropColours + 1, {5, 6, 16}},
    {kBackdropColours + 2, {24, 26, 40}},
    {kHazard, {62, 50, 0}},
    {kSlotFrame, {20, 22, 36}},
};

// Moves from a to b by step / steps. The sum is done in int, so it cannot overflow a byte, and
// adding steps / 2 rounds to the nearest level: Mix(8, 30, 1, 7) is (48 + 30 + 3) / 7 = 11. steps
// must not be 0.
uint8_t Mix(uint8_t a, uint8_t b, int step, int steps) {
    return static_cast<uint8_t>((a * (steps - step) + b * step + steps / 2) / steps);
}

// A ramp through three colours, the middle one halfway.
void SetRamp(std::array<uint8_t, kPaletteBytes>& dac, uint8_t first, Rgb top, Rgb middle,
             Rgb bottom) {
    // Entries 0 to 7 run from top towards middle and stop one step short of it; entry 8 is middle
    // itself. For the sky, entry 4 is halfway between {0, 0, 8} and {8, 4, 26}, which gives {4, 2,
    // 17}.
    constexpr int kHalf = kRampSteps / 2;
    for (int i = 0; i < kRampSteps; ++i) {
        const Rgb from = i < kHalf ? top : middle;
        const Rgb to = i < kHalf ? middle : bottom;
        const int step = i < kHalf ? i : i - kHalf;
        // The second half divides by 7, not 8, so that its last step, 7, lands exactly on bottom.
        const int steps = i < kHalf ? kHalf : kHalf - 1;
        uint8_t* entry = &dac[(first + i) * 3];
        entry[0] = Mix(from.r, to.r, step, steps);
        entry[1] = Mix(from.g, to.g, step, steps);
        entry[2] = Mix(from.b, to.b, step, steps);
    }
}

// index must be 0 to 255; 255 writes bytes 765 to 767, the last of the array.
void SetEntry(std::array<uint8_t, kPaletteBytes>& dac, int index, Rgb rgb) {
    dac[index * 3] = rgb.r;
    dac[index * 3 + 1] = rgb.g;
    dac[index * 3 + 2] = rgb.b;
}

// Lists the entries that SetRamp fills for the same `first`, in the same order, as the stops of a
// look's sky or gold.
std::vector<uint8_t> RampIndices(uint8_t first) {
    std::vector<uint8_t> ramp;
    for (int i = 0; i < kRampSteps; ++i) {
        ramp.push_back(static_cast<uint8_t>(first + i));
    }
    return ramp;
}

std::array<BrickColours, kBrickKinds> VgaBrickColours() {
    std::array<BrickColours, kBrickKinds> kinds = {};
    // The empty cell is the well colour throughout, so painting with these colours leaves no edge
    // or mark to see.
    kinds[0] = {kVgaWell, kVgaWell, kVgaWell, kVgaWell};
    for (int k = 1; k < kBrickKinds; ++k) {
        // Must match the layout VgaPalette writes, which counts kinds from 0: kind 3 has 168 to
        // 171 here, and k = 2 fills the same four there.
        const auto base = static_cast<uint8_t>(kBrickColours + 4 * (k - 1));
        kinds[k] = {base, static_cast<uint8_t>(base + 1), static_cast<uint8_t>(base + 2),
                    static_cast<uint8_t>(base + 3)};
    }
    return kinds;
}

Look MakeVgaLook() {
    Look look = {};
    look.setup = Setup::Vga;
    look.sx = 1;
    look.well = kVgaWell;
    look.panel = kVgaPanel;
    look.kinds = VgaBrickColours();
    look.hazard = kHazard;
    look.slotFrame = kSlotFrame;
    // The field looks sunken because its dark colour sits in `light`, the top-left edge, and its
    // bright one in `dark`.
    look.backdrop = {kBackdropColours, kBackdropColours + 1, kBackdropColours + 2, 0};
    look.sky = RampIndices(kSkyRamp);
    look.gold = RampIndices(kGoldRamp);
    look.goldLight = kGoldLight;
    look.goldDark = kGoldDark;
    look.logoOutline = kLogoShadow;
    look.logoShadow = kLogoShadow;
    look.frameLight = kFrameLight;
    look.frameDark = kFrameDark;
    look.menu = {kMenuColours, kMenuColours + 1, kMenuColours + 2, 0};
    look.keycap = {kKeycapColours, kKeycapColours + 1, kKeycapColours + 2, kKeycapColours + 3};
    look.text = kVgaText;
    look.textShadow = kVgaTextShadow;
    look.subtitle = kSubtitle;
    look.star = kStar;
    return look;
}

// EGA colour numbers: 0 black, 1 blue, ... 8 dark grey, ... 15 white.
Look MakeEgaLook() {
    Look look = {};
    look.setup = Setup::Ega;
    look.sx = 2;
    look.well = 0;
    look.panel = 1;
    // For kinds 1 to 6 the face is a bright colour and the dark edge and mark are its dim partner,
    // 8 lower: 12 goes with 4, 10 with 2.
    look.kinds = {{{0, 0, 0, 0},
                   {15, 12, 4, 4},
                   {15, 10, 2, 2},
                   {15, 9, 1, 1},
                   {15, 14, 6, 6},
                   {15, 13, 5, 5},
                   {15, 11, 3, 3},
                   {8, 0, 8, 15},
                   {15, 7, 8, 4}}};
    look.hazard = 14;
    look.slotFrame = 8;
    look.backdrop = {8, 7, 15, 0};
    // Stops are spaced evenly and dithered between neighbours, so repeating one gives a solid
    // band: the top quarter is black, the next quarter fades to blue and the lower half is blue.
    look.sky = {0, 0, 1, 1, 1};
    look.gold = {15, 14, 14, 14, 6};
    look.goldLight = 15;
    look.goldDark = 6;
    look.logoOutline = 0;
    look.logoShadow = 0;
    look.frameLight = 7;
    look.frameDark = 8;
    look.menu = {7, 8, 0, 0};
    look.keycap = {15, 7, 8, 0};
    look.text = 14;
    look.textShadow = 0;
    look.subtitle = 11;
    look.star = 15;
    return look;
}

// CGA colour numbers 0..3; which colours they show depends on the palette, so the design
// tells kinds apart by their marks as much as by their colours.
Look MakeCgaLook() {
    Look look = {};
    look.setup = Setup::Cga;
    look.sx = 1;
    look.well = 0;
    look.panel = 0;
    // Kinds 1 and 4, 2 and 5, and 3 and 6 share edges and face and differ only in the mark, so no
    // mark in a pair may be changed to equal the other.
    look.kinds = {{{0, 0, 0, 0},
                   {3, 1, 1, 0},
                   {3, 2, 2, 0},
                   {3, 3, 2, 0},
                   {3, 1, 1, 2},
                   {3, 2, 2, 1},
                   {3, 3, 2, 1},
                   {0, 0, 0, 3},
                   {3, 3, 1, 2}}};
    look.hazard = 2;
    look.slotFrame = 1;
    look.backdrop = {1, 0, 1, 0};
    // A single stop gives a plain background without dithering.
    look.sky = {0};
    look.gold = {3, 3, 3, 2};
    look.goldLight = 3;
    look.goldDark = 2;
    look.logoOutline = 0;
    look.logoShadow = 1;
    look.frameLight = 3;
    look.frameDark = 1;
    // With light and dark equal, the panel gets a flat one-colour frame instead of a bevel.
    look.menu = {1, 0, 1, 0};
    look.keycap = {3, 3, 2, 0};
    look.text = 3;
    look.textShadow = 0;
    look.subtitle = 2;
    look.star = 3;
    return look;
}

}  // namespace

// The references stay valid until the program ends, so callers may keep them.
const Look& LookOf(Setup setup) {
    static const Look vga = MakeVgaLook();
    static const Look cga = MakeCgaLook();
    static const Look ega = MakeEgaLook();
    switch (setup) {
        case Setup::Cga:
            return cga;
        case Setup::Ega:
            return ega;
        default:
            return vga;
    }
}

std::array<uint8_t, kPaletteBytes> VgaPalette() {
    std::array<uint8_t, kPaletteBytes> dac = {};
    // Entries the artwork does not use hold a grey ramp, so nothing is left undefined.
    for (int i = 0; i < kPaletteEntries; ++i) {
        // Dividing by 255 rather than 256 lets the last entry reach full white, 255 * 63 / 255 =
        // 63.
        const auto grey = static_cast<uint8_t>(i * kDacMax / (kPaletteEntries - 1));
        SetEntry(dac, i, {grey, grey, grey});
    }
    for (int i = 0; i < kEgaEntries; ++i) {
        SetEntry(dac, i, kEgaRgb[i]);
    }
    SetRamp(dac, kSkyRamp, {0, 0, 8}, {8, 4, 26}, {30, 8, 36});
    SetRamp(dac, kGoldRamp, {63, 63, 44}, {62, 46, 8}, {44, 18, 0});
    for (int k = 0; k < 8; ++k) {
        for (int shade = 0; shade < 4; ++shade) {
            SetEntry(dac, kBrickColours + 4 * k + shade, kBrickRgb[k][shade]);
        }
    }
    // The groups written after the grey ramp do not overlap one another, so only the ramp has to
    // come first; an index added here that falls inside a group would replace that group's colour.
    for (const FixedColour& fixed : kFixed) {
        SetEntry(dac, fixed.index, fixed.rgb);
    }
    return dac;
}
