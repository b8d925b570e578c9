/*
 * Resets the counts, stack, points and board for a new game and redraws each as it goes. PlayGame
 * calls it before the first brick; lastKey is cleared there, and troublemakerOn is left alone, so
 * it carries over between games.
 */
#include "game/setup.h"

#include "base/state.h"
#include "display/playfield.h"
#include "files/settings.h"
#include "game/scoring.h"

void StartGame() {
    brickTotal = 0;
    for (int16_t kind = 1; kind <= kBrickKinds; ++kind) {
        brickCounts[kind] = 0;
        DrawBrickCount(kind);
    }
    currentDelay = gameSpeed;
    soundOn = true;
    gameOverFlag = false;
    for (int16_t slot = 1; slot <= kStackSlots; ++slot) {
        brickStack.slots[slot] = kEmptySlot;
    }
    brickStack.count = 0;
    bonus = 0;
    score = 0;
    rowTotal = 0;
    DrawStack();
    // Set redraws the score field too, so score must already be 0.
    ShowBonus(0, BonusChange::Set);
    for (int16_t row = 0; row < kRows; ++row) {
        if (row >= kTopWellRow) {
            rowValues[row] = 0;
            DrawRowValue(row);
        }
        for (int16_t column = 0; column < kColumns; ++column) {
            board.at(row, column) = kEmptyCell;
            DrawCell(row, column, kEmptyCell);
        }
    }
    topRow = kBottomRow;
}
