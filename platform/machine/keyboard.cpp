#include "platform/machine/keyboard.h"

#include <deque>

#include "platform/machine/clock.h"
#include "platform/machine/machine_hooks.h"

namespace {

std::deque<Keystroke> gBuffer;
std::deque<Keystroke> gWindowKeys;
// The scan code of an extended key whose 0 byte has been read.
bool gSecondBytePending = false;

}  // namespace

bool PushKeystroke(Keystroke key) {
    if (gBuffer.size() >= static_cast<size_t>(kKeyboardBufferSize)) {
        return false;
    }
    gBuffer.push_back(key);
    Hooks().KeyBuffered(key);
    return true;
}

void QueueWindowKeystroke(Keystroke key) {
    gWindowKeys.push_back(key);
}

void DeliverWindowKeystrokes() {
    for (Keystroke key : gWindowKeys) {
        PushKeystroke(key);
    }
    gWindowKeys.clear();
}

void ClearKeyboard() {
    gBuffer.clear();
    gWindowKeys.clear();
    gSecondBytePending = false;
}

bool KeyAvailable() {
    const bool costsTime = PreviousCallWasEmptyPoll();
    Hooks().KeysWanted();
    if (!gBuffer.empty()) {
        NotePlatformCall();
        return true;
    }
    if (costsTime) {
        AdvanceGameClock(1);
    }
    NoteEmptyPoll();
    return false;
}

uint8_t ReadKeyByte() {
    NotePlatformCall();
    Hooks().KeysWanted();
    while (gBuffer.empty()) {
        AdvanceGameClock(1);
        Hooks().KeysWanted();
    }
    const Keystroke key = gBuffer.front();
    if (key.extended && !gSecondBytePending) {
        gSecondBytePending = true;
        return 0;
    }
    gSecondBytePending = false;
    gBuffer.pop_front();
    return key.code;
}

uint8_t ReadKey() {
    const uint8_t key = ReadKeyByte();
    return key == 0 ? ReadKeyByte() : key;
}
