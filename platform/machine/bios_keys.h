// How the PC's keyboard BIOS turned a key, and the shift keys held with it, into a keystroke.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/machine/keyboard.h"

// The BIOS looked at Alt first, then Ctrl, then Shift: only one of them counts.
enum class ShiftState { None, Shift, Ctrl, Alt };

struct BiosCode {
    enum class Kind : uint8_t {
        None,      // the BIOS made no keystroke of it
        Text,      // a printing character, which the keyboard layout decides
        Byte,      // a fixed byte: Enter, Esc, Ctrl+letters ...
        Extended,  // 0, then the scan code
    };
    Kind kind = Kind::None;
    uint8_t code = 0;

    std::optional<Keystroke> ToKeystroke() const;
};

// The key by its name: "esc", "enter", "space", "bs", "tab", "f1".."f10", "up", "down",
// "left", "right", "home", "end", "pgup", "pgdn", "ins", "del", a letter "a".."z", a digit
// "0".."9" of the top row, or a keypad key "kp0".."kp9", "kp.". Unknown names, and keys the
// BIOS made nothing of in that state, give a code of kind None.
BiosCode BiosKey(std::string_view name, ShiftState state, bool numLock = false);
bool IsKeypadKey(std::string_view name);
