/*
 * Holds keystrokes in a fixed ring and hands them to the game byte by byte. Live keys wait in a
 * separate list until DeliverLiveKeystrokes pushes them through PushKeystroke, the one way into
 * the ring. Looking for a key first lets the hooks add theirs, and waiting for one moves the game
 * clock.
 */
#include "platform/machine/keyboard.h"

#include <array>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/machine_hooks.h"

namespace {

// The BIOS's ring of keystrokes: fixed in size, so that nothing is allocated before the
// program starts, where a failure could not be reported.
class KeyRing {
  public:
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == keys_.size(); }
    Keystroke front() const { return keys_[first_]; }
    // Wraps around the end: with first_ 13 and count_ 4 the key goes to slot 17 % 15 = 2. The
    // caller must check full() first, or the oldest key is overwritten.
    void push_back(Keystroke key) { keys_[(first_ + count_++) % keys_.size()] = key; }
    void pop_front() {
        first_ = (first_ + 1) % keys_.size();
        --count_;
    }
    void clear() { count_ = 0; }

  private:
    std::array<Keystroke, kKeyboardBufferSize> keys_ = {};
    size_t first_ = 0;
    size_t count_ = 0;
};

KeyRing gBuffer;
std::vector<Keystroke> gLiveKeys;
// The scan code of an extended key whose 0 byte has been read.
bool gSecondBytePending = false;
uint32_t gKeystrokesRead = 0;

}  // namespace

bool PushKeystroke(Keystroke key) {
    if (gBuffer.full()) {
        return false;
    }
    gBuffer.push_back(key);
    Hooks().KeyBuffered(key);
    return true;
}

void QueueLiveKeystroke(Keystroke key) {
    gLiveKeys.push_back(key);
}

void DeliverLiveKeystrokes() {
    for (Keystroke key : gLiveKeys) {
        PushKeystroke(key);
    }
    gLiveKeys.clear();
}

void ClearKeyboard() {
    gBuffer.clear();
    gLiveKeys.clear();
    // A leftover flag would make the next extended key skip its 0 byte.
    gSecondBytePending = false;
}

bool KeyboardBufferEmpty() {
    return gBuffer.empty();
}

uint32_t KeystrokesRead() {
    return gKeystrokesRead;
}

bool KeyAvailable() {
    // Asked before anything below notes a new call or poll, which would change the answer.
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
    // The extended key stays in the ring after its 0, so F1 reads as 0, then 59, and only the
    // second read removes and counts it.
    if (key.extended && !gSecondBytePending) {
        gSecondBytePending = true;
        return 0;
    }
    gSecondBytePending = false;
    gBuffer.pop_front();
    ++gKeystrokesRead;
    return key.code;
}

uint8_t ReadKey() {
    const uint8_t key = ReadKeyByte();
    return key == 0 ? ReadKeyByte() : key;
}
