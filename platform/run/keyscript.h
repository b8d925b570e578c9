// Key scripts: keystrokes and waits on the game clock, read from a UTF-8 text file; they are
// the keyboard of a headless run and the playback of a recorded game in a window.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/keyboard.h"

// Eight bytes a token, so that a script takes memory in proportion to its size.
struct ScriptToken {
    enum class Kind : uint8_t { Key, Wait, At, Shot };
    Kind kind = Kind::Key;
    Keystroke key = {};
    // Wait and At: the milliseconds; Shot: the index of its file in KeyScript::shotFiles.
    uint32_t value = 0;
};

struct KeyScript {
    std::vector<ScriptToken> tokens;
    std::vector<std::string> shotFiles;
    std::optional<uint32_t> seed;
};

struct ScriptError {
    int line;
    std::string token;
    std::string reason;
};

// The largest script read: a recorded game of several hours takes a few megabytes.
inline constexpr size_t kMaxKeyScriptBytes = 16 * 1024 * 1024;

// The keystrokes one word of a script types: a key by its name ("SPACE", "F2", "S-F1"), by its
// byte ("chr:43", "ext:59"), a quoted text ("\"Y\"") or a single character. A word that types
// nothing comes back with the reason, kNotAKey when it names no key at all. Whatever else reads
// keys by their names (the controller's table) reads them here, as scripts do.
struct WordKeys {
    std::vector<Keystroke> keys;
    std::string fault;
};
inline constexpr std::string_view kNotAKey = "is not a key or a key name";
WordKeys KeysOfWord(std::string_view word);

// Parses a whole script; throws ScriptError naming the line and token of the first fault:
// a word that is no token, text that is not UTF-8, a wait or time beyond 4294967295 ms (the
// last millisecond a script may name, though the game clock goes on), or a shot into one of
// the game's own files.
KeyScript ParseKeyScript(std::string_view text);

// Starts delivering a script from game-clock time 0.
void StartKeyScript(KeyScript script);
// Handles every token whose time has come: keys go into the keyboard buffer, waits hold
// the rest back until their time.
void ReadKeyScriptOn();
// True once every token has been handled; then the time of the last one.
bool KeyScriptFinished();
uint64_t KeyScriptFinishedAt();

// The token that types a keystroke, as the record file writes it.
std::string KeystrokeToken(Keystroke key);
