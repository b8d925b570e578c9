// The state of play: the well, the counters, the brick stack, the scores and the switches.
#pragma once
#include <cstdint>

using BrickCode = uint8_t;
inline constexpr BrickCode kEmptyCell = 0;
inline constexpr BrickCode kFirstOrdinary = 1;
inline constexpr BrickCode kLastOrdinary = 6;
inline constexpr BrickCode kTroublemaker = 7;
inline constexpr BrickCode kColumnEraser = 8;
inline constexpr BrickCode kEmptySlot = 9;
inline constexpr int kBrickKinds = 8;

inline constexpr int16_t kRows = 15;  // row 0 is the carrier row, rows 1..14 the well
inline constexpr int16_t kColumns = 16;
inline constexpr int16_t kTopWellRow = 1;
inline constexpr int16_t kBottomRow = 14;
inline constexpr int16_t kLastColumn = kColumns - 1;
inline constexpr int16_t kStackSlots = 3;
inline constexpr int16_t kBricksPerGame = 500;

inline constexpr bool IsOrdinary(BrickCode code) {
    return code >= kFirstOrdinary && code <= kLastOrdinary;
}
// Codes 1..7: the bricks that land and stay.
inline constexpr bool Stays(BrickCode code) {
    return code >= kFirstOrdinary && code <= kTroublemaker;
}

struct Board {
    BrickCode cells[kRows * kColumns];
    BrickCode& at(int16_t row, int16_t column) { return cells[row * kColumns + column]; }
};

struct BrickStack {
    int16_t count;
    BrickCode slots[kStackSlots + 1];  // slots 1..3
};

extern Board board;
extern int16_t brickCounts[kBrickKinds + 1];  // kinds 1..8
extern int16_t brickTotal;
extern BrickStack brickStack;
extern int32_t bonus;
extern int32_t score;
extern int16_t rowValues[kRows];  // rows 1..14
extern int32_t rowTotal;
extern int16_t currentDelay;
extern bool soundOn;
extern bool troublemakerOn;
extern bool gameOverFlag;
extern BrickCode carrierCode;
extern int16_t fallColumn;
extern int16_t fallRow;
extern int16_t topRow;
extern uint8_t lastKey;
