// The game clock: one millisecond counter that paces everything the program does.
#pragma once
#include <cstdint>

// Waits n milliseconds of game clock (nothing for n <= 0).
void DelayMs(int32_t n);

// The game clock in whole milliseconds since the program started. The game never reads it,
// only waits on it, so it is as wide as the port likes: 64 bits never wrap, however long a
// window stays open or a headless run lingers.
uint64_t GameClockMs();

// Every platform service calls this first, so that a poll of an empty keyboard
// only costs time when it directly follows another empty poll.
void NotePlatformCall();

// Moves the game clock forward and tells the hooks that time moved.
void AdvanceGameClock(uint32_t ms);

// Used by KeyAvailable to decide whether an empty poll costs a millisecond.
bool PreviousCallWasEmptyPoll();
void NoteEmptyPoll();

void ResetGameClock();
