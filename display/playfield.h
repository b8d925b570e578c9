// The playing screen: the well's frame, the side panel, and the fields that change in play.
#pragma once
#include <cstdint>

// The well's background in the 256-colour set-up, sampled from the title picture.
extern int16_t wellColor;

// The credit line at the foot of the well; it begins with the game's name.
inline constexpr const char* kCreditLine = "PALVEK   BY TEAM PALVEK";

void DrawPlayfield();
void DrawCell(int16_t row, int16_t column, uint8_t code);
void DrawStack();
void DrawBrickCount(int16_t kind);
void DrawRowValue(int16_t row);
void DrawBonusField();
void DrawScoreField();
