#include "platform/run/signal_catcher.h"

#include <windows.h>

#include <csignal>

#include "platform/run/end_signals.h"

namespace {

// Each console event ends the run as the nearest signal ends the Linux program, with its exit
// code: Ctrl+C as SIGINT (0), Ctrl+Break as Ctrl+\ (SIGQUIT, 131), a closed console as a
// closed terminal (SIGHUP, 129), logging off and shutting down as SIGTERM (143).
constexpr int kHangUp = 1;
constexpr int kQuit = 3;
constexpr int kTerminate = SIGTERM;

int SignalOf(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            return SIGINT;
        case CTRL_BREAK_EVENT:
            return kQuit;
        case CTRL_CLOSE_EVENT:
            return kHangUp;
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            return kTerminate;
        default:
            return 0;
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const int signal = SignalOf(event);
    if (signal == 0) {
        return FALSE;
    }
    NoteEndSignal(signal);
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        Sleep(kEndInOrderMs);
    }
    return TRUE;
}

}  // namespace

// A program may have been started with Ctrl+C ignored (a new process group, a program of the
// desktop under wine): it is taken again, as the Linux program takes SIGINT whatever it was
// started with.
void CatchEndSignals() {
    ForgetEndSignal();
    static const bool installed = [] {
        SetConsoleCtrlHandler(nullptr, FALSE);
        return SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    }();
    (void)installed;
}
