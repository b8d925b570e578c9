// The controller's table: which keystrokes each button of a game controller types, alone or
// with a shoulder button held. A controller is a keyboard to the game; the table is a small
// text file of the port's, keys named as key scripts name them.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/keystroke.h"

// The buttons by their place on the pad, named as on an Xbox pad: A the lowest of the four on
// the right, B the right one, X the left one, Y the top one.
enum class PadButton : uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    Up,
    Down,
    Left,
    Right,
    LeftTrigger,
    RightTrigger,
};
inline constexpr int kPadButtons = 17;

// The button's name in the table file ("A", "LB", "START", "UP" ...); none for an unknown name.
std::string_view PadButtonName(PadButton button);
std::optional<PadButton> PadButtonNamed(std::string_view name);

// What pressing a button does: the keystrokes it types, or opening and closing the letter
// picker for a name.
struct PadAction {
    std::vector<Keystroke> keys;
    bool picker = false;

    bool empty() const { return keys.empty() && !picker; }
    bool operator==(const PadAction&) const = default;
};

class ControllerTable {
  public:
    // The action of a button pressed alone, or with the shift button `held` held down.
    const PadAction& Action(PadButton button) const;
    const PadAction& Action(PadButton held, PadButton button) const;
    // A shift button types nothing itself: it changes what the others type while held.
    bool IsShift(PadButton button) const;

    void Set(PadButton button, PadAction action);
    void Set(PadButton held, PadButton button, PadAction action);

  private:
    static size_t Index(PadButton b) { return static_cast<size_t>(b); }
    std::array<PadAction, kPadButtons> alone_;
    std::array<std::array<PadAction, kPadButtons>, kPadButtons> held_;
};

struct ControllerTableError {
    int line;  // kWholeTable for a fault between lines
    std::string reason;
};
inline constexpr int kWholeTable = 0;

// The default table, in the file's own words.
extern const std::string_view kDefaultControllerTable;

// The table a file's text makes of the default: each line "BUTTON = KEYS" or
// "SHIFT+BUTTON = KEYS" sets one entry, KEYS being key-script words ("SPACE", "F2", "S-F1",
// "\"Y\"", "chr:43"), "picker" or "none"; "#" begins a comment. Throws ControllerTableError
// for the first line it cannot take.
ControllerTable ParseControllerTable(std::string_view text);
ControllerTable DefaultControllerTable();
