// What the window needs of the desktop it runs on beyond SDL, which differs from system to
// system: on Linux an X server or a Wayland compositor, on Windows the desktop itself.
#pragma once

// False when there can be no display to show a window on, so that SDL is not even asked.
bool MayHaveADisplay();

// The window's thread (and the renderer's helper threads it starts) yields the processor to
// the game thread, whose waits must end on time.
void YieldToTheGameThread();

// The game thread's sleeps are woken to the millisecond or better.
void AskForPreciseWakeUps();

// The display a window shows on may be lost under it (an X server that goes away): then the
// call is made with its context (the window counts as closed, so that the game ends in order);
// StopWatchingDisplay forgets it. After the loss the process ends without the graphics
// libraries' exit handlers (EndWithoutLibraryCleanUp).
using DisplayLostCall = void (*)(void* context);
void WatchDisplayConnection(DisplayLostCall call, void* context);
void StopWatchingDisplay();
void EndWithoutLibraryCleanUp();

// Logging off or shutting down the desktop asks a program of the desktop to end through its
// window (on Windows, where such a program gets no console event for them): the end is noted
// as SIGTERM's, and the desktop's end waits, for a few seconds at most, until SessionMayEnd
// says the run has ended in order and written its files.
void WatchSessionEnd();
void SessionMayEnd();

// While one lives, what the sound libraries write to the terminal goes nowhere.
class QuietTerminal {
  public:
    QuietTerminal();
    ~QuietTerminal();
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

  private:
    int saved_ = -1;
};
