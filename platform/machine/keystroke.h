// One keystroke as the keyboard buffer holds it.
#pragma once
#include <compare>
#include <cstdint>

struct Keystroke {
    bool extended;  // an extended key reads as 0, then its scan code
    uint8_t code;   // the character byte, or the scan code of an extended key

    auto operator<=>(const Keystroke&) const = default;
};
