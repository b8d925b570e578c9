// One run of the program on the platform: the options, the logs it writes and its end.
#pragma once
#include <string>

#include "platform/machine/keyboard.h"

// Reads the platform's options, changes directory, opens the logs and installs the backend.
// Returns the exit code when the run is over before the game starts (--help, a usage error),
// or -1 when the game is to run.
int StartPlatform(int argc, char** argv);
// Writes the screenshot, closes the logs and the backend; returns code.
int FinishPlatform(int code);

// Called whenever the game clock moves: Ctrl+C ends the run like a closed window, and a
// headless run ends with exit code 125 once the script has been over for --linger ms.
void CheckEndOfRun();

void LogSpeakerTone(int32_t hz);
void LogSpeakerOff();
void RecordKeystroke(Keystroke key);
bool IsHeadless();
// Called when the game switches to graphics: without a window to show it in (no display,
// not headless), the run ends with one line on the console and exit code 0.
void RequireDisplay();
