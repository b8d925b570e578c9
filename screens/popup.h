// The framed box over the playfield, and the dialogs that use it.
#pragma once
#include <cstdint>
#include <string>

// The characters a name may hold, in code page 437.
extern const char nameCharacters[];

extern int16_t popupFillColor;
extern int16_t popupFrameColor;

// Saves the screen under the box and draws the empty box.
void OpenPopup();
// Puts the saved screen back.
void ClosePopup();
// True when the player answered Y: the run ends.
bool AskGameOver();
uint8_t ReadNameKey();
std::string ReadName();
