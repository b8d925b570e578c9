// The record of a run (--record): every keystroke that entered the keyboard buffer, with its
// game-clock time, and the seed, as a key script that --headless --keys plays again key for key.
#pragma once
#include <cstdint>
#include <string>

#include "platform/machine/keystroke.h"

// Keeps the keystrokes from now on when recording.
void StartRecord(bool recording);
void RecordKeystroke(uint64_t ms, Keystroke key);
// The record so far, as WriteRecord writes it: the page keeps it while the game runs.
std::string RecordText();
// Writes the record with the seed the run played; true when it was written or not asked for.
bool WriteRecord(const std::string& path);
