/*
 * Defines the globals that hold the play state, with their starting values.
 */
#include "base/state.h"

// Zero filling makes every cell kEmptyCell, whose code is 0.
Board board = {};
int16_t brickCounts[kBrickKinds + 1] = {};
int16_t brickTotal = 0;
BrickStack brickStack = {};
int32_t bonus = 0;
int32_t score = 0;
int16_t rowValues[kRows] = {};
int32_t rowTotal = 0;
int16_t currentDelay = 0;
bool soundOn = true;
bool troublemakerOn = false;
bool gameOverFlag = false;
BrickCode carrierCode = kEmptyCell;
int16_t fallColumn = 0;
int16_t fallRow = 0;
int16_t topRow = kBottomRow;
uint8_t lastKey = 0;
