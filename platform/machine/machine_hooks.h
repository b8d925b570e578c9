// The machine's one door upward. The emulated PC knows nothing of options, key scripts or
// windows: whoever runs it installs hooks, and the machine tells them what happened. With no
// hooks installed the machine runs on its own: time passes, nothing is heard or shown, and
// detection finds the machine's own adapter.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/keystroke.h"

class MachineHooks {
  public:
    virtual ~MachineHooks() = default;
    // The game clock has moved forward to ms.
    virtual void TimeMoved(uint64_t) {}
    // The keyboard buffer is about to be looked at: keys that are due can enter it now.
    virtual void KeysWanted() {}
    // A keystroke has entered the keyboard buffer.
    virtual void KeyBuffered(Keystroke) {}
    // SpeakerTone with its argument as passed, and SpeakerOff.
    virtual void ToneStarted(int32_t) {}
    virtual void ToneStopped() {}
    // The screen is about to switch to a graphics mode.
    virtual void GraphicsStarting() {}
    // What the adapter detection of the graphics library finds instead of the machine's own.
    virtual std::optional<int16_t> DetectedAdapter() { return std::nullopt; }
    // The seed that replaces the clock's when the generator is seeded, if any.
    virtual std::optional<uint32_t> FixedSeed() { return std::nullopt; }
    // True once the run has been asked to end (a signal came): a wait the machine makes of its
    // own accord, for another program's lock, is cut short.
    virtual bool EndAsked() { return false; }
    // The program's parameters, without the program name.
    virtual const std::vector<std::string>& Parameters();
};

// The hooks in force; the machine's own do-nothing ones until others are installed.
MachineHooks& Hooks();
// Installs hooks that live as long as the program (null: back to the machine's own).
void InstallMachineHooks(MachineHooks* hooks);
