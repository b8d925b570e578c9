/*
 * Defines the global state that the carrier, drop, scoring and flow code share. The functions pass
 * little to each other directly: they read and write these variables, so the order of calls
 * matters.
 */
#include "game/state.h"

#include "display/playfield.h"
#include "files/settings.h"
#include "game/scoring.h"

Board board = {};
// Kinds are numbered from 1, hence the extra element.
int16_t brickCounts[kBrickKinds + 1] = {};
int16_t brickTotal = 0;
BrickStack brickStack = {};
int32_t bonus = 0;
int32_t score = 0;
int16_t rowValues[kRows] = {};
// Equals the sum of rowValues over the well, and has to change together with them.
int32_t rowTotal = 0;
int16_t currentDelay = 0;
uint8_t soundOn = 1;
uint8_t troublemakerOn = 0;
uint8_t gameOverFlag = 0;
BrickCode carrierCode = kEmptyCell;
int16_t fallColumn = 0;
int16_t fallRow = 0;
// The smallest row number a brick has landed in, moved down by one when a full row collapses;
// CollapseFullRow shifts no row above it.
int16_t topRow = kBottomRow;
uint8_t lastKey = 0;

void StartGame() {
    brickTotal = 0;
    for (int16_t kind = 1; kind <= kBrickKinds; ++kind) {
        brickCounts[kind] = 0;
        DrawBrickCount(kind);
    }
    currentDelay = gameSpeed;
    soundOn = 1;
    gameOverFlag = 0;
    for (int16_t slot = 1; slot <= kStackSlots; ++slot) {
        brickStack.slots[slot] = kEmptySlot;
    }
    brickStack.count = 0;
    bonus = 0;
    score = 0;
    rowTotal = 0;
    DrawStack();
    ShowBonus(0, false);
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
