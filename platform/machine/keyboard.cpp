#include "platform/machine/keyboard.h"

#include <deque>

#include "platform/machine/clock.h"
#include "platform/run/backend.h"
#include "platform/run/keyscript.h"
#include "platform/run/session.h"

namespace {

std::deque<Keystroke> gBuffer;
std::deque<Keystroke> gWindowKeys;
// The scan code of an extended key whose 0 byte has been read.
bool gSecondBytePending = false;

// New keys from the script and the backend, before the buffer is looked at.
void CollectKeys() {
    ReadKeyScriptOn();
    CurrentBackend().Poll();
}

}  // namespace

bool PushKeystroke(Keystroke key) {
    if (gBuffer.size() >= static_cast<size_t>(kKeyboardBufferSize)) {
        return false;
    }
    gBuffer.push_back(key);
    RecordKeystroke(key);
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
    CollectKeys();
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
    CollectKeys();
    while (gBuffer.empty()) {
        AdvanceGameClock(1);
        CollectKeys();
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
