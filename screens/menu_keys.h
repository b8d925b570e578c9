// Reading one key of a menu: an extended key counts as its second byte, so F1..F4 arrive as
// the characters ';' '<' '=' '>'.
#pragma once
#include <cstdint>

// Polls the keyboard in a tight loop until a key arrives, then reads it.
uint8_t WaitForMenuKey();
