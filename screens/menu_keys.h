// Reading one key of a menu: an extended key counts as its second byte, so F1..F4 arrive as
// the characters ';' '<' '=' '>'.
#pragma once
#include <cstdint>

inline constexpr uint8_t kKeyF1 = 59;
inline constexpr uint8_t kKeyF2 = 60;
inline constexpr uint8_t kKeyF3 = 61;
inline constexpr uint8_t kKeyF4 = 62;
inline constexpr uint8_t kKeyEsc = 27;

// Polls the keyboard in a tight loop until a key arrives, then reads it.
uint8_t WaitForMenuKey();
