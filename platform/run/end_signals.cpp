#include "platform/run/end_signals.h"

#include <csignal>

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
constexpr int kSignalExitBase = 128;

volatile std::sig_atomic_t gEndSignal = 0;

void NoteEndSignal(int signal) {
    if (gEndSignal == 0) {
        gEndSignal = signal;
    }
}

void Install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void CatchEndSignals() {
    gEndSignal = 0;
    for (int signal : kEndSignals) {
        Install(signal, NoteEndSignal);
    }
    for (int signal : kIgnoredSignals) {
        Install(signal, SIG_IGN);
    }
}

int PendingEndSignal() {
    return gEndSignal;
}

int TakeEndSignal() {
    const int signal = gEndSignal;
    gEndSignal = 0;
    return signal;
}

int ExitCodeAfterSignal(int signal) {
    return signal == SIGINT ? 0 : kSignalExitBase + signal;
}
