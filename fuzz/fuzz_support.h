// Shared by the fuzz targets: a workspace directory with the fixture data files, the fuzz
// input written as one of them, and runs of game code that may end with a run-time error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "display/display_profile.h"

// Creates the workspace under /dev/shm (or /tmp), fills it with the fixture data files and
// makes it the current directory. The platform is started headless with a fixed seed and the
// display letter of kind, so that every run of the same input plays the same game.
void SetUpWorkspace(DisplayKind kind);

// Writes the input as the file; an empty input removes the file instead, so that the path
// of a missing file is taken too.
void WriteInput(const std::string& name, const uint8_t* data, size_t size);

// Puts back the fixture version of a data file.
void RestoreFixture(const std::string& name);

// Runs game code on a fresh platform with the key script; a run-time error or the end of
// the program is an expected outcome, a file left open is not. The image buffers are
// released afterwards.
void RunGuarded(const std::string& keys, const std::function<void()>& body);

// Sets the display of kind up in process, as start-up does after choosing it.
void InitDisplay(DisplayKind kind);
