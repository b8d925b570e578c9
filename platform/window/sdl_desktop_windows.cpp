#include "platform/window/sdl_desktop.h"

#include <windows.h>

// The timer calls, which need the types of windows.h before them.
#include <mmsystem.h>

#include <csignal>

#include "platform/run/end_signals.h"
#include "platform/run/signal_catcher.h"

namespace {

// Windows' default timer ticks every 15.6 ms; the game waits in steps of one.
constexpr UINT kTimerResolutionMs = 1;

// Set once the run has ended in order; made when the window first watches.
HANDLE gRunEnded = nullptr;
// The property of a wrapped window that holds the procedure it had, which every message goes
// on to.
constexpr wchar_t kOwnProcedure[] = L"PALVEK.procedure";

// Logging off and shutting down ask the window with WM_QUERYENDSESSION (SDL says yes) and
// then end the session with WM_ENDSESSION, after whose answer Windows may end the program at
// any moment. Both are sent, not posted, so SDL's message hook never sees them: the window's
// procedure is wrapped.
LRESULT CALLBACK OnWindowMessage(HWND window, UINT message, WPARAM ending, LPARAM how) {
    if (message == WM_ENDSESSION && ending != 0) {
        NoteEndSignal(SIGTERM);
        WaitForSingleObject(gRunEnded, kEndInOrderMs);
    }
    const auto own = reinterpret_cast<WNDPROC>(GetPropW(window, kOwnProcedure));
    return CallWindowProcW(own, window, message, ending, how);
}

BOOL CALLBACK WrapWindowProcedure(HWND window, LPARAM) {
    if (GetPropW(window, kOwnProcedure) == nullptr) {
        SetPropW(window, kOwnProcedure,
                 reinterpret_cast<HANDLE>(GetWindowLongPtrW(window, GWLP_WNDPROC)));
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OnWindowMessage));
    }
    return TRUE;
}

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

// On the window's thread, once SDL has made the window: its windows are this thread's.
void WatchSessionEnd() {
    if (gRunEnded == nullptr) {
        gRunEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    EnumThreadWindows(GetCurrentThreadId(), WrapWindowProcedure, 0);
}

void SessionMayEnd() {
    if (gRunEnded != nullptr) {
        SetEvent(gRunEnded);
    }
}

// The desktop does not go away under a running program, as an X server may.
void WatchDisplayConnection(DisplayLostCall, void*) {}
void StopWatchingDisplay() {}
void EndWithoutLibraryCleanUp() {}

// Windows' sound drivers write nothing to the console.
QuietTerminal::QuietTerminal() = default;
QuietTerminal::~QuietTerminal() = default;
