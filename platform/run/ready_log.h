// The --ready-log file: a line "MS KEYS" each time the game, having read KEYS keystrokes in
// all, has gone on finding the keyboard buffer empty for kSettledMs of game clock, counted
// from its first look that found nothing: it is waiting for the next key. MS is the game clock
// of that look. The count only ever grows; a line is written once for each count the game
// waits at, and written out at once, so that a program typing keys into the window can wait
// for the line that takes in its last key before it types the next.
#pragma once
#include <cstdint>
#include <string>

// Long enough to outlast the game's own runs of looks that swallow keys (16 looks after the
// key that leaves the top ten), short beside a player's typing.
inline constexpr uint32_t kSettledMs = 100;

// Creates (or empties) the file; false when it cannot be written.
bool OpenReadyLog(const std::string& path);
// A look of the game at the keyboard buffer: the game clock, the keystrokes read so far, and
// whether it finds the buffer empty.
void NoteKeyboardLook(uint32_t ms, uint32_t keystrokesRead, bool empty);
// The error number of the first write that failed; 0 while every write has succeeded.
int ReadyLogError();
// Closes the file; false when any of it could not be written. True when no log is open.
bool CloseReadyLog();
