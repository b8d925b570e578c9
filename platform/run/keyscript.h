// Key scripts: keystrokes and waits on the game clock, read from a UTF-8 text file; they are
// the keyboard of a headless run and the playback of a recorded game in a window.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/keyboard.h"

struct ScriptToken {
    enum class Kind { Key, Wait, At, Shot };
    Kind kind = Kind::Key;
    Keystroke key = {};
    uint32_t ms = 0;
    std::string file;
};

struct KeyScript {
    std::vector<ScriptToken> tokens;
    std::optional<uint32_t> seed;
};

struct ScriptError {
    int line;
    std::string token;
    std::string reason;
};

// Parses a whole script; throws ScriptError naming the line and token of the first fault.
KeyScript ParseKeyScript(const std::string& text);

// Starts delivering a script from game-clock time 0.
void StartKeyScript(KeyScript script);
// Handles every token whose time has come: keys go into the keyboard buffer, waits hold
// the rest back until their time.
void ReadKeyScriptOn();
// True once every token has been handled; then the time of the last one.
bool KeyScriptFinished();
uint32_t KeyScriptFinishedAt();

// The token that types a keystroke, as the record file writes it.
std::string KeystrokeToken(Keystroke key);
