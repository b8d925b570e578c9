/*
 * Carries the brick on the carrier through its whole drop in fallColumn: entry at the top of the
 * well, a pixel-by-pixel fall, then a landing or a bounce. During the fall the brick exists only
 * on the screen and in fallRow, and the board receives it at landing. The landing score and the
 * full-row test read the board, so they come after that write.
 */
#include "game/drop.h"

#include "base/click.h"
#include "base/state.h"
#include "display/blocks.h"
#include "display/display_profile.h"
#include "display/layout.h"
#include "display/playfield.h"
#include "files/images.h"
#include "game/scoring.h"
#include "platform/machine/clock.h"
#include "platform/machine/random.h"
#include "platform/machine/speaker.h"

namespace {

// The first fall frame holds the top cell of the well and the carrier's last pixel row.
constexpr int16_t kFirstFrameTop = kRowPitch * kTopWellRow - 1;
constexpr int32_t kToneBase = 200;
constexpr int32_t kToneFactor = 5;
constexpr int kRumbleTones = 30;
constexpr int32_t kRumbleSpread = 100;
constexpr int32_t kRumbleLowestHz = 50;
constexpr int32_t kRumbleStepMs = 3;

// The tone sinks as the brick falls: y = 0 gives 1000 Hz, y = 100 gives 500 Hz.
int32_t FallTone(int16_t y) {
    return (kToneBase - y) * kToneFactor;
}

// Reads the row under fallRow, so fallRow must be above kBottomRow.
bool CellBelowHolds(BrickCode code) {
    return board.at(fallRow + 1, fallColumn) == code;
}

bool CellBelowOccupied() {
    return board.at(fallRow + 1, fallColumn) != kEmptyCell;
}

void Bounce(int16_t x, int16_t y) {
    for (int16_t row = y; row >= 0; --row) {
        if (soundOn) {
            SpeakerTone(FallTone(row));
        }
        PutImageBlock(x, row, RiseFrame);
        DelayMs(kFallStepMs);
    }
    PutImageBlock(x, 0, BrickImages[kEmptyCell]);
    SpeakerOff();
}

void LandingRumble() {
    for (int i = 0; i < kRumbleTones; ++i) {
        if (soundOn) {
            SpeakerTone(RandomBelow(kRumbleSpread) + kRumbleLowestHz);
        }
        DelayMs(kRumbleStepMs);
    }
    SpeakerOff();
}

// The first step of a drop: the brick leaves the carrier for the top row of the well, where
// the frames of its fall are taken, and waits there one step of the game's speed. False when
// it stays in that row.
bool StepIntoTheWell(BrickCode code, int16_t x) {
    // The carrier cell is blanked before the frames are taken, because FallFrame includes its last
    // pixel row and paints it over the row the brick leaves at each step down.
    DrawCell(0, fallColumn, kEmptyCell);
    fallRow = kTopWellRow;
    DrawCell(kTopWellRow, fallColumn, code);
    const int16_t right = x + kCellRight * profile.scale;
    GetImageBlock(x, kFirstFrameTop, right, kFirstFrameTop + kFrameBottom, FallFrame);
    GetImageBlock(x, CellY(kTopWellRow), right, CellY(kTopWellRow) + kFrameBottom, RiseFrame);
    Click();
    DelayMs(currentDelay);
    if (CellBelowOccupied() && Stays(code)) {
        return false;
    }
    DrawCell(kTopWellRow, fallColumn, kEmptyCell);
    // An eraser also clears a brick in the top row; banking reads the board, so it precedes the
    // emptying.
    if (code == kColumnEraser && board.at(kTopWellRow, fallColumn) != kEmptyCell) {
        BankErasedBrick(kTopWellRow);
        board.at(kTopWellRow, fallColumn) = kEmptyCell;
    }
    return true;
}

}  // namespace

void DropBrick() {
    const BrickCode code = carrierCode;
    const int16_t x = CellX(fallColumn, profile.scale);
    if (code != kColumnEraser && board.at(kTopWellRow, fallColumn) != kEmptyCell) {
        gameOverFlag = true;
    }
    bool falling = !gameOverFlag && StepIntoTheWell(code, x);
    int16_t y = kFirstFrameTop;
    while (falling) {
        ++y;
        if (soundOn) {
            SpeakerTone(FallTone(y));
        }
        PutImageBlock(x, y, FallFrame);
        DelayMs(kFallStepMs);
        // A row is reached when y + 1 is a multiple of kRowPitch: the first time y + 1 is 2 *
        // kRowPitch, and fallRow goes from 1 to 2.
        if ((y + 1) % kRowPitch != 0) {
            continue;
        }
        ++fallRow;
        if (code == kColumnEraser && board.at(fallRow, fallColumn) != kEmptyCell) {
            BankErasedBrick(fallRow);
        }
        if (fallRow == kBottomRow || (Stays(code) && CellBelowOccupied())) {
            falling = false;
            // A bounce returns before the landing code, so topRow and the score stay as they were.
            // A brick that rests at once in the top row skips this loop and does not bounce.
            if (troublemakerOn && IsOrdinary(code) && fallRow < kBottomRow &&
                CellBelowHolds(kTroublemaker)) {
                Bounce(x, y);
                return;
            }
        }
        board.at(fallRow, fallColumn) = kEmptyCell;
    }
    if (fallRow < topRow) {
        topRow = fallRow;
    }
    LandingRumble();
    if (Stays(code)) {
        board.at(fallRow, fallColumn) = code;
    } else {
        board.at(fallRow, fallColumn) = kEmptyCell;
        DrawCell(fallRow, fallColumn, kEmptyCell);
    }
    // ScoreNeighbours goes first: for the last brick of a game it adds rowTotal, which must not
    // yet hold this brick's own value. It also reads the row above, so row 0 is kept out.
    if (Stays(code) && fallRow > 0) {
        ScoreNeighbours();
        AddLandingValue();
    }
    if (code == kColumnEraser) {
        DrawBonusField();
    }
    if (TestFullRow(fallRow)) {
        CollapseFullRow();
    }
}
