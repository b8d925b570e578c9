// One run of the program on the platform: the options, the logs it writes and its end.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/run/backend.h"
#include "platform/run/options.h"

// Opens the window of a run that wants one; null when none can be opened.
using WindowOpener = std::unique_ptr<Backend> (*)(const PlatformOptions& options);

// Keeps what the player has achieved so far, as an end in order keeps it (the game's completed
// entries of the top ten), for a backend whose program may be stopped without a chance to end
// in order: a browser tab closed or left.
using ResultsKeeper = void (*)();

// Reads the platform's options, changes directory, opens the logs, installs the run's hooks
// into the machine and installs the backend: headless, or the window of openWindow, opened
// when the game first asks for the adapter or starts graphics (no window to be had: a
// headless one whose detection finds no adapter). Returns the exit code
// when the run is over before the game starts (--help, a usage error), or -1 when the game is
// to run.
// keepResults is kept for KeepResultsNow.
int StartPlatform(int argc, char** argv, WindowOpener openWindow = nullptr,
                  ResultsKeeper keepResults = nullptr);
// While the game runs: keeps the player's results now and goes on. A save that fails has said
// so in its line; the game goes on, and its end meets the same failure again.
void KeepResultsNow();
// Writes the screenshot and the record, closes the sound log and the backend; returns code,
// or 74 (kExitOutputFailed) where code was 0 and one of those outputs could not be written.
int FinishPlatform(int code);

// Connects the machine to the run: when time moves the backend keeps pace, the script and the
// window type their keys and the end of a headless run is checked; keys are recorded, tones
// logged and heard, the options' seed, detection and parameters reach the machine.
void InstallRunHooks();
// The seed of the key script, used when no --seed is given.
void SetScriptSeed(std::optional<uint32_t> seed);
