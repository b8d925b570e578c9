#include "platform/window/sdl_desktop.h"

#include <windows.h>

// The timer calls, which need the types of windows.h before them.
#include <mmsystem.h>

namespace {

// Windows' default timer ticks every 15.6 ms; the game waits in steps of one.
constexpr UINT kTimerResolutionMs = 1;

}  // namespace

// A program started on the desktop has one; a service has no visible window station. (Under
// wine the Linux DISPLAY comes along into the program's environment, on Windows nothing of
// the kind is set: the Linux test of the environment would find no display on Windows.)
bool MayHaveADisplay() {
    USEROBJECTFLAGS flags = {};
    const HWINSTA station = GetProcessWindowStation();
    return station != nullptr &&
           GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
           (flags.dwFlags & WSF_VISIBLE) != 0;
}

void YieldToTheGameThread() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

// For the whole process, until it ends.
void AskForPreciseWakeUps() {
    timeBeginPeriod(kTimerResolutionMs);
}

// The desktop does not go away under a running program, as an X server may.
void WatchDisplayConnection(DisplayLostCall, void*) {}
void StopWatchingDisplay() {}
void EndWithoutLibraryCleanUp() {}

// Windows' sound drivers write nothing to the console.
QuietTerminal::QuietTerminal() = default;
QuietTerminal::~QuietTerminal() = default;
