// The colours of the artwork in each display set-up: one design, painted in the colours each
// set-up has. The 256-colour palette is ours too; every fixed colour index the game draws
// with gets its colour here.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

enum class Setup { Vga, Cga, Ega };

// The colours of one brick kind: its raised edges, its face and its mark.
struct BrickColours {
    uint8_t light;
    uint8_t fill;
    uint8_t dark;
    uint8_t mark;
};

inline constexpr int kBrickKinds = 9;  // 0 empty, 1..6 ordinary, 7 troublemaker, 8 eraser

struct Look {
    Setup setup;
    int sx;         // screen pixels per layout pixel across
    uint8_t well;   // the well background, the empty cell
    uint8_t panel;  // the side panel around the number fields
    std::array<BrickColours, kBrickKinds> kinds;
    uint8_t hazard;             // the troublemaker's warning stripes
    uint8_t slotFrame;          // the outline of the empty stack slot
    BrickColours backdrop;      // sunken number field: dark edge top left
    std::vector<uint8_t> sky;   // the title's background, top to bottom
    std::vector<uint8_t> gold;  // the logo's face, top to bottom
    uint8_t goldLight, goldDark, logoOutline, logoShadow;
    uint8_t frameLight, frameDark;  // the bevel around the title picture
    BrickColours menu;              // the menu panel
    BrickColours keycap;            // a key cap, its mark the key's name
    uint8_t text, textShadow, subtitle, star;
};

const Look& LookOf(Setup setup);

// Colour indices of the 256-colour set-up that the game draws with on its own.
inline constexpr uint8_t kVgaWellFrame = 24;
inline constexpr uint8_t kVgaSpeedEmpty = 43;
inline constexpr uint8_t kVgaText = 52;
inline constexpr uint8_t kVgaTextShadow = 60;
inline constexpr uint8_t kVgaSpeedFilled = 108;
inline constexpr uint8_t kVgaOptionsFrame = 140;
inline constexpr uint8_t kVgaOptionsBackground = 143;
inline constexpr uint8_t kVgaPopupEdge = 153;
inline constexpr uint8_t kVgaTopTenEdge = 155;
inline constexpr uint8_t kVgaPopupInnerEdge = 156;
inline constexpr uint8_t kVgaTopTenFill = 157;
inline constexpr uint8_t kVgaPopupFill = 158;
// The well background; the entry below it colours the side panel.
inline constexpr uint8_t kVgaWell = 200;
inline constexpr uint8_t kVgaPanel = kVgaWell - 1;

inline constexpr int kPaletteBytes = 768;
// The 256 DAC entries, red, green, blue, six bits each.
std::array<uint8_t, kPaletteBytes> VgaPalette();
