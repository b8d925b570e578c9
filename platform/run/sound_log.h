// The --sound-log file: a line for every SpeakerTone ("MS HZ") and SpeakerOff ("MS off"), MS
// being the game clock. A game writes tens of thousands of lines, so they are formatted by hand
// into a buffer and written in large blocks.
#pragma once
#include <cstdint>
#include <string>

// Creates (or empties) the file; false when it cannot be written.
bool OpenSoundLog(const std::string& path);
void LogTone(uint64_t ms, int32_t hz);
void LogSpeakerOff(uint64_t ms);
// The error number of the first write that failed; 0 while every write has succeeded.
int SoundLogError();
// Writes what is left and closes the file; false when any of it could not be written. Nothing
// happens, and true, when no log is open.
bool CloseSoundLog();
