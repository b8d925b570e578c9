/*
 * Enters a finished game's score in the table and shows the table over the well. EnterHighScore
 * stops at once when the score's place is 0; otherwise it makes room at that place, fills it with
 * the name typed in the pop-up, and goes on to ShowTopTen. That draws the panel and its rows,
 * waits for a key and then paints the area in wellColor, so whatever stood in the well before is
 * not brought back.
 */
#include "screens/top_ten.h"

#include "base/state.h"
#include "display/blocks.h"
#include "display/display_profile.h"
#include "display/layout.h"
#include "display/playfield.h"
#include "display/text.h"
#include "display/vga.h"
#include "files/highscores.h"
#include "platform/machine/bgi.h"
#include "platform/machine/keyboard.h"
#include "screens/popup.h"

namespace {

constexpr int16_t kCgaTopTenText = 3;
constexpr int16_t kEgaPatternColour = 8;
constexpr uint8_t kTopTenPattern[8] = {0xDB, 0xA5, 0x5A, 0xBD, 0xBD, 0x5A, 0xA5, 0xDB};
constexpr uint8_t kVgaPanelFill = 157;
constexpr uint8_t kVgaPanelEdge = 155;
// The panel covers the inside of the well.
constexpr int16_t kPanelLeft = kWellLeft;
constexpr int16_t kPanelBottom = kFrameBottomY - 1;
constexpr int16_t kVgaPanelRight = 318;
constexpr int16_t kHeadingX = 150;
constexpr int16_t kNameX = 115;
constexpr int16_t kScoreFromRight = 54;
constexpr int kScoreWidth = 6;
constexpr int kSwallowedBytes = 16;

int16_t PanelRight() {
    return displayKind == kVga256 ? kVgaPanelRight : GetMaxX() - profile.scale;
}

void ClearPanel(uint8_t vgaColour) {
    const int16_t left = kPanelLeft * profile.scale;
    FillBlock(left, 0, PanelRight(), kPanelBottom, vgaColour, 0);
}

void DrawPanel() {
    const int16_t left = kPanelLeft * profile.scale;
    switch (displayKind) {
        case kCga:
            ClearPanel(0);
            SetColor(kCgaTopTenText);
            break;
        case kEga:
            SetFillPattern(kTopTenPattern, kEgaPatternColour);
            Bar(left, 0, PanelRight(), kPanelBottom);
            break;
        default:
            VgaBar(left, 0, PanelRight(), kPanelBottom, kVgaPanelFill);
            VgaRectangle(left, 0, PanelRight(), kPanelBottom, kVgaPanelEdge);
    }
}

}  // namespace

void EnterHighScore() {
    const int place = HighScorePlace(score);
    if (place == 0) {
        return;
    }
    MakeRoomForHighScore(place);
    // ReadName has closed its pop-up by the time it returns, so the box is gone before the table
    // is drawn.
    PutHighScore(place, ReadName(), score);
    ShowTopTen();
}

void ShowTopTen() {
    const int16_t s = profile.scale;
    const int16_t rightX = displayKind == kVga256 ? kVgaMaxX : GetMaxX();
    DrawPanel();
    DrawLabel(kHeadingX * s, 10, "PALVEK TOP 10");
    for (int i = 1; i <= kRanks; ++i) {
        // Rows are 12 pixels apart: rank 1 is at y 27 and rank 10 at y 135, clear of the prompt at
        // 170.
        const int16_t y = 12 * i + 15;
        DrawLabel(kNameX * s, y, highScoreTable[i].name);
        DrawLabel(rightX - kScoreFromRight * s, y,
                  RightAligned(highScoreTable[i].score, kScoreWidth));
    }
    DrawLabel(kHeadingX * s, 170, "PRESS ANY KEY");
    while (!KeyAvailable()) {
    }
    ReadKeyByte();
    // One key press can leave more than one byte waiting, as extended keys do. Up to 16 are taken
    // here so that they are not read later as further keys.
    for (int i = 0; i < kSwallowedBytes; ++i) {
        if (KeyAvailable()) {
            ReadKeyByte();
        }
    }
    ClearPanel(static_cast<uint8_t>(wellColor));
}
