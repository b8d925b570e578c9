#include "screens/menu_keys.h"

#include "platform/machine/keyboard.h"

uint8_t WaitForMenuKey() {
    while (!KeyAvailable()) {
    }
    uint8_t key = ReadKeyByte();
    if (key == 0) {
        key = ReadKeyByte();
    }
    return key;
}
