/*
 * Paints the whole playing screen once and afterwards refreshes single parts of it from the shared
 * game state. DrawPlayfield comes first: it draws the frame, panel, backdrops and labels in the
 * manner of the active display, and on EGA and 256 colours also captures the empty-slot image. The
 * later calls put a brick image or a backdrop over the old content, so nothing needs to be erased
 * separately. Numbers go through DrawNumberField, which hides the difference between the two text
 * paths.
 */
#include "display/playfield.h"

#include <string>

#include "base/state.h"
#include "display/blocks.h"
#include "display/display_profile.h"
#include "display/layout.h"
#include "display/text.h"
#include "display/vga.h"
#include "files/images.h"
#include "platform/machine/bgi.h"
#include "platform/machine/clock.h"
#include "platform/machine/speaker.h"

int16_t wellColor = 0;

namespace {

constexpr uint8_t kVgaFrameColour = 24;
constexpr int16_t kEgaPanelColour = 1;
constexpr int16_t kTextDrop = 3;
constexpr int16_t kCounterX = 16;
constexpr int16_t kRowValueX = 55;
constexpr int16_t kIconX = 2;
constexpr int16_t kBrickTotalY = 132;
constexpr int16_t kBonusY = 156;
constexpr int16_t kBottomFieldY = 184;
constexpr int16_t kNameY = 187;
constexpr int16_t kCreditMargin = 4;
constexpr int kCounterWidth = 4;
constexpr int kWideWidth = 6;
constexpr int32_t kStackToneHz = 1000;
constexpr int32_t kStackSlotMs = 3;

bool IsBgi() {
    return displayKind != kVga256;
}

int16_t Scale() {
    return profile.scale;
}
// A layout x on the screen: times the display's scale, in the 16 bits of a screen coordinate.
int16_t ScaledX(int16_t x) {
    return x * Scale();
}
// Where a number starts inside its backdrop: EGA numbers are not spaced, so they start
// further in.
int16_t NarrowFieldInset() {
    return Scale() == 2 ? 28 : 0;
}
// One and a half times the narrow inset: 28 + 14 = 42 on EGA, 0 elsewhere.
int16_t WideFieldInset() {
    return NarrowFieldInset() + NarrowFieldInset() / 2;
}

// Slots count from 1. Slot 1 starts at 38 + 17 = 55, or 110 on EGA; the step of 17 leaves a gap of
// 4 between bricks 13 wide.
int16_t StackSlotX(int16_t slot) {
    return (38 + 17 * slot) * Scale();
}

// Does nothing in 256 colours, where DrawLabel brings its own colours.
void SetBgiColour(int16_t colour) {
    if (IsBgi()) {
        SetColor(colour);
    }
}

// The fixed backdrops and icons of the side panel, and the two bottom fields.
void DrawPanelFields() {
    // Starts at row 1 because row 0 of the panel belongs to the stack and its label.
    for (int16_t i = 1; i <= kBottomRow; ++i) {
        const int16_t y = CellY(i);
        if (i <= kBrickKinds) {
            PutImageBlock(ScaledX(kCounterX), y, narrowBackdrop);
            PutImageBlock(kIconX, y, BrickImages[i]);
        }
        // These rows hold the brick total and the bonus: 11 * 12 = 132 and 13 * 12 = 156, the same
        // y values as kBrickTotalY and kBonusY. Change them together.
        if (i == 11 || i == 13) {
            PutImageBlock(0, y, wideBackdrop);
        }
        PutImageBlock(ScaledX(kRowValueX), y, wideBackdrop);
    }
    PutImageBlock(0, kBottomFieldY, wideBackdrop);
    PutImageBlock(ScaledX(kRowValueX), kBottomFieldY, wideBackdrop);
}

void DrawLabels() {
    DrawLabel(2, 3, "STACK");
    DrawLabel(2, 123, "BRICKS");
    DrawLabel(2, 147, "BONUS");
    DrawLabel(2, 175, "SCORE");
}

void DrawBgiPlayfield() {
    const bool ega = displayKind == kEga;
    const int16_t right = GetMaxX();
    SetActivePage(0);
    // Page 1 is shown while page 0 is wiped, then page 0 comes back for the drawing.
    SetVisualPage(1);
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, GetMaxX(), GetMaxY());
    SetVisualPage(0);
    SetColor(profile.lineColor);
    SetLineStyle(SolidLn, 0, ega ? ThickWidth : NormWidth);
    Line(ScaledX(kFrameLeft), 0, ScaledX(kFrameLeft), kFrameBottomY);
    // On EGA the line is three pixels thick and centred on its x, so it moves in by one: 639 - 2 +
    // 1 = 638 covers 637 to 639. With scale 1 it stays on the last column.
    const int16_t rightLine = right - Scale() + 1;
    Line(rightLine, 0, rightLine, kFrameBottomY);
    SetLineStyle(SolidLn, 0, NormWidth);
    Line(ScaledX(kFrameLeft), kFrameBottomY, right, kFrameBottomY);
    if (ega) {
        SetFillStyle(SolidFill, kEgaPanelColour);
        Bar(0, 0, ScaledX(kPanelRight), GetMaxY());
        Bar(ScaledX(kPanelRight), kStripTopY, GetMaxX(), GetMaxY());
        // The empty slot is a piece of bare panel, so it must be taken after the panel is filled
        // and before the STACK label is drawn over this corner.
        GetImage(0, 0, ScaledX(kCellRight), kCellBottom, BrickImages[kEmptySlot]);
    }
    DrawPanelFields();
    // CGA labels use the current colour, which is still the line colour here.
    SetColor(profile.textColor);
    DrawLabels();
    DrawLabel(ScaledX(kWellLeft), kNameY, "PALVEK");
    if (ega) {
        SetTextJustify(RightText, TopText);
        OutTextXY(GetMaxX() - kCreditMargin, kNameY, kCreditLine);
        // Justification persists in the library; other text relies on x being the left edge.
        SetTextJustify(LeftText, TopText);
    } else {
        DrawLabel(kWellLeft, kNameY, kCreditLine);
    }
}

void DrawVgaPlayfield() {
    // Has to be read before the bar below overwrites the picture it is sampled from. The panel
    // uses the palette index just below it.
    wellColor = VgaGetPixel(4, 4);
    const auto panel = static_cast<uint8_t>(wellColor - 1);
    VgaBar(0, 0, kVgaMaxX, kVgaMaxY, static_cast<uint8_t>(wellColor));
    VgaLine(kFrameLeft, 0, kFrameLeft, kFrameBottomY, kVgaFrameColour);
    VgaLine(kVgaMaxX, 0, kVgaMaxX, kFrameBottomY, kVgaFrameColour);
    VgaLine(kFrameLeft, kFrameBottomY, kVgaMaxX, kFrameBottomY, kVgaFrameColour);
    VgaBar(0, 0, kPanelRight, kVgaMaxY, panel);
    VgaBar(kPanelRight, kStripTopY, kVgaMaxX, kVgaMaxY, panel);
    VgaGetImage(0, 0, kCellRight, kCellBottom, BrickImages[kEmptySlot]);
    DrawPanelFields();
    DrawLabels();
    DrawLabel(kWellLeft, kNameY, kCreditLine);
}

// The backdrop wipes the previous number, and a value of zero or less leaves the field blank.
// Padding keeps the last digits in line: 42 in a width of 4 becomes two blanks and "42". BGI text
// is written directly, without DrawLabel's EGA spacing and shadow, hence the separate textX.
void DrawNumberField(const MemBlock& backdrop, int16_t x, int16_t y, int32_t value, int width,
                     int16_t textX) {
    PutImageBlock(x, y, backdrop);
    if (value <= 0) {
        return;
    }
    const std::string text = RightAligned(value, width);
    const int16_t textY = y + kTextDrop;
    if (IsBgi()) {
        OutTextXY(textX, textY, text);
    } else {
        DrawLabel(textX, textY, text);
    }
}

}  // namespace

void DrawPlayfield() {
    if (IsBgi()) {
        DrawBgiPlayfield();
    } else {
        DrawVgaPlayfield();
    }
}

// The code indexes BrickImages unchecked, so it must be one that has an image.
void DrawCell(int16_t row, int16_t column, uint8_t code) {
    PutImageBlock(CellX(column, Scale()), CellY(row), BrickImages[code]);
}

// Redraws the slots from left to right, with a tone that rises by 1000 Hz a slot when sound is on.
// The delay also runs with sound off, so the redraw keeps its pace.
void DrawStack() {
    for (int16_t i = 1; i <= kStackSlots; ++i) {
        if (soundOn) {
            SpeakerTone(kStackToneHz * i);
        }
        PutImageBlock(StackSlotX(i), 0, BrickImages[brickStack.slots[i]]);
        DelayMs(kStackSlotMs);
    }
    SpeakerOff();
}

void DrawBrickCount(int16_t kind) {
    SetBgiColour(profile.numberColor);
    DrawNumberField(narrowBackdrop, ScaledX(kCounterX), CellY(kind), brickCounts[kind],
                    kCounterWidth, ScaledX(kCounterX) + NarrowFieldInset());
    DrawNumberField(wideBackdrop, 0, kBrickTotalY, brickTotal, kWideWidth, WideFieldInset());
    // Restores the text colour for CGA labels, which draw in whatever colour is current.
    SetBgiColour(profile.textColor);
}

// A row's value feeds the row total and the score, so those two fields at the foot are refreshed
// with it.
void DrawRowValue(int16_t row) {
    SetBgiColour(profile.numberColor);
    const auto x = ScaledX(kRowValueX);
    const int16_t textX = x + WideFieldInset();
    DrawNumberField(wideBackdrop, x, CellY(row), rowValues[row], kWideWidth, textX);
    DrawNumberField(wideBackdrop, x, kBottomFieldY, rowTotal, kWideWidth, textX);
    DrawNumberField(wideBackdrop, 0, kBottomFieldY, score, kWideWidth, WideFieldInset());
}

void DrawBonusField() {
    SetBgiColour(profile.numberColor);
    DrawNumberField(wideBackdrop, 0, kBonusY, bonus, kWideWidth, WideFieldInset());
}

void DrawScoreField() {
    SetBgiColour(profile.numberColor);
    DrawNumberField(wideBackdrop, 0, kBottomFieldY, score, kWideWidth, WideFieldInset());
}
