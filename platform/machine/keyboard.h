// The BIOS keyboard buffer: 15 keystrokes, read one byte at a time.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/machine/keystroke.h"

inline constexpr int kKeyboardBufferSize = 15;

// True when a byte is waiting; never blocks.
bool KeyAvailable();
// The next byte of the buffer; waits until one arrives.
uint8_t ReadKeyByte();
// One keystroke as the game reads it: a plain key's byte, or an extended key's scan code.
uint8_t ReadKey();

// Puts a keystroke into the buffer; false (and dropped) when the buffer is full.
bool PushKeystroke(Keystroke key);

// A keystroke from a live device, typed while the program runs: the keyboard of the window or
// the page, and whatever else a player types on (a controller, a touch pad). It enters the
// buffer the next time the game clock moves, never between two reads at the same time: then a
// --record file, whose keys arrive as the clock reaches their times, plays back exactly as the
// game was played.
void QueueLiveKeystroke(Keystroke key);
// Moves the live keystrokes into the buffer; called when the game clock has moved.
void DeliverLiveKeystrokes();
void ClearKeyboard();

// What the platform sees of the buffer without the game looking (the game looks with
// KeyAvailable, which may cost time): whether it is empty, and how many keystrokes the game has
// read since the program started.
bool KeyboardBufferEmpty();
uint32_t KeystrokesRead();
