// The seam between the platform's core and the machine it runs on: a window with sound (a
// module of its own, see window_module.h), or nothing at all (headless). The core keeps the game
// clock, the keyboard buffer and the key script; a backend only waits, collects input and shows the
// screen.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/machine/bgi.h"

class Backend {
  public:
    virtual ~Backend() = default;
    // The game clock has moved forward to ms: a window waits until the wall clock, measured
    // from its start mark, has caught up (moving the mark when it lags more than 100 ms),
    // staying responsive meanwhile. Headless: returns at once.
    virtual void WaitForGameClock(uint64_t ms) = 0;
    // Collects pending input without waiting (keystrokes go to QueueLiveKeystroke) and presents
    // the visible screen when it has changed. Throws OrderlyEnd when the player has closed the
    // window or pressed Ctrl+C.
    virtual void Poll() = 0;
    // The speaker: hz > 0 starts a tone, 0 stops it; ms is the game-clock time of the call.
    virtual void Speaker(uint64_t ms, int32_t hz) = 0;
    // What DetectGraph reports when --detect does not say: 9, or -2 without video output.
    virtual int16_t DetectedAdapter() = 0;
    // Called once before the program ends, for whatever the backend must finish.
    virtual void Shutdown() = 0;
};

Backend& CurrentBackend();
void InstallBackend(std::unique_ptr<Backend> backend);

// Nothing is shown or heard and the game clock is the only time; detection reports the given
// adapter: the VGA of a headless run, or none when a window was wanted and none could be opened.
std::unique_ptr<Backend> MakeHeadlessBackend(int16_t detectedAdapter = kVgaDriver);
