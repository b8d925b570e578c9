/*
 * Turns the keyboard's two polling calls into one blocking read.
 */
#include "screens/menu_keys.h"

#include "platform/machine/keyboard.h"

uint8_t WaitForMenuKey() {
    while (!KeyAvailable()) {
    }
    return ReadKey();
}
